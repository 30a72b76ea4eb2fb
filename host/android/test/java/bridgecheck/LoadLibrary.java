package bridgecheck;

/**
 * Loads the real shared library the way the host does and calls its Helper natives, which
 * fails with UnsatisfiedLinkError when the library does not export them under their JNI names.
 */
public final class LoadLibrary {
    private LoadLibrary() {}

    public static void main(String[] args) {
        System.loadLibrary("zipai");
        HostFacts.handOver("9.9.9", "spreader-from-java", "device-from-java");
        HostFacts.handOver(null, "", "\u4e2d\u6587");
        System.out.println("the library loaded and took the device facts");
    }
}
