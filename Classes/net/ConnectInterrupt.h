#pragma once
// Makes blocking connects on other threads give up at once. While it is raised, every
// connect that watches it fails straight away, one already waiting included; lowering it
// lets connects through again. Raises nest: the last lower lets them through.
//
// The session worker's owner raises it for good when it stops, so that ending the program
// never waits out a connect; the main thread raises it for the moment it takes the connection
// from a job that is still connecting.

#include <mutex>

class ConnectInterrupt {
public:
    ConnectInterrupt();
    ~ConnectInterrupt();
    ConnectInterrupt(const ConnectInterrupt&) = delete;
    ConnectInterrupt& operator=(const ConnectInterrupt&) = delete;

    void raise();
    void lower();
    bool isRaised() const;
    // Readable while raised: a connect polls it beside its socket. -1 when the system gave no
    // descriptor, in which case connects cannot be interrupted.
    int descriptor() const { return m_descriptor; }

    // Raised for the guard's lifetime.
    class Raised {
    public:
        explicit Raised(ConnectInterrupt& interrupt) : m_interrupt(interrupt) { m_interrupt.raise(); }
        ~Raised() { m_interrupt.lower(); }
        Raised(const Raised&) = delete;
        Raised& operator=(const Raised&) = delete;

    private:
        ConnectInterrupt& m_interrupt;
    };

private:
    const int m_descriptor;
    mutable std::mutex m_mutex;
    int m_raised = 0;
};
