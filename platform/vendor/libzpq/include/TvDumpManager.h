// Dump manager of libzpq: writes the library's state for a dump request.
#pragma once

class TvDumpManager {
public:
    static TvDumpManager* GetInstance();

    // Writes the state named by the arguments to fd; 0 on success.
    int onDump(int fd, char const** args, unsigned int numArgs);

private:
    TvDumpManager() = default;
};
