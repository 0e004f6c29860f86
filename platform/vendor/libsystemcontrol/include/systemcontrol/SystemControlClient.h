// SystemControlClient: the client of the platform's system-control service, as the client
// library reaches it. Stand-in: only getInstance is offered; it gives the process's one client
// or null when the service cannot be reached (systemcontrol_control.h).
#pragma once

class SystemControlClient {
public:
    // The process's client; null when the system-control service cannot be reached.
    static SystemControlClient* getInstance();

private:
    SystemControlClient() = default;
};
