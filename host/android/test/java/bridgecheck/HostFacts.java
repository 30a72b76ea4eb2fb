package bridgecheck;

import com.vy7.tov.activity.Helper;

/** Hands the device facts over the way the host's activity does. */
public final class HostFacts {
    private HostFacts() {}

    public static void handOver(String version, String spreader, String deviceId) {
        Helper.setVersion(version);
        Helper.setSpreader(spreader);
        Helper.setDeviceId(deviceId);
    }
}
