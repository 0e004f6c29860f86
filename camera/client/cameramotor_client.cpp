// cameramotor_client CALL [ARG]: calls one operation of "cameramotorservice" and prints its
// result alone (a number, true/false or the text; nothing for calls without one).
//   cameramotor_client set_client_type MT9652-QZ14
//   cameramotor_client get_motor_status
//   cameramotor_client set_status true
#include <cstdio>
#include <map>
#include <string>

#include <zep/zstreaming/IZCameraMotor.h>

#include "client/call_command.h"

using ::zep::zstreaming::IZCameraMotor;
namespace tool = ::zep::zstreaming::tool;

namespace {

constexpr char kService[] = "cameramotorservice";

const std::map<std::string, tool::Command<IZCameraMotor>>& commands() {
    static const auto* table = new std::map<std::string, tool::Command<IZCameraMotor>>{
#define ZSTREAMING_COMMAND(code, name, params, args) {#name, tool::makeCommand(kService, &IZCameraMotor::name)},
            ZEP_ZSTREAMING_CAMERA_MOTOR_CALLS(ZSTREAMING_COMMAND)
#undef ZSTREAMING_COMMAND
    };
    return *table;
}

int usage() {
    fprintf(stderr, "usage: cameramotor_client CALL [ARG]\n");
    tool::listCommands(commands());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    return tool::runCommand(argc, argv, kService, commands(), usage);
}
