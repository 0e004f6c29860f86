// Stand-ins of libzpq's DDC calibration manager and dump manager.
#include <unistd.h>

#include <string>

#include "TvDDCManager.h"
#include "TvDumpManager.h"
#include "shapes.h"

using zpq::detail::Call;
using zpq::detail::key;
using zpq::detail::Store;

namespace {
// Slots run from 0 up to, but not including, ZPQ_DDC_CAL_FILE_SLOTS, so a negative slot and the
// count itself are both refused.
bool validSlot(int slot) { return slot >= 0 && slot < ZPQ_DDC_CAL_FILE_SLOTS; }
}  // namespace

// The instance is allocated on first use and never deleted, so its address stays valid until the
// process ends.
TvDDCManager* TvDDCManager::GetInstance() {
    static TvDDCManager* instance = new TvDDCManager();
    return instance;
}

int TvDDCManager::addCallback(void (*callback)(int, int, void*, int)) {
    Call call("TvDDCManager::addCallback");
    // Every DDC entry point is registered once, however often it is added: each DDC event
    // reaches it once.
    return zpq::detail::registerUnlessFailed(call, zpq::detail::Registry::Ddc, 0, callback);
}

#define DDC_VALUE(Name) ZPQ_DEFINE_VALUE(TvDDCManager, Name, int, 0)
ZPQ_DDC_VALUE(DDC_VALUE)

int TvDDCManager::setPairing(int on) {
    Call call("TvDDCManager::setPairing", on);
    int result = call.answer(0);
    // Only an answer of 0 changes the kept status: after a scripted failure getPairingStatus still
    // reports the earlier value.
    if (result == 0) Store<int>::set("Pairing", on);
    return result;
}

int TvDDCManager::getPairingStatus() {
    Call call("TvDDCManager::getPairingStatus");
    return call.answer(Store<int>::get("Pairing"));
}

int TvDDCManager::getCalStatus() {
    Call call("TvDDCManager::getCalStatus");
    return call.answer(0);
}

std::string TvDDCManager::getCalDate() {
    Call call("TvDDCManager::getCalDate");
    return call.answer(std::string("2026-01-01"));
}

// Keeps the file's name, not its contents. The length goes into the call record only. An empty
// name is accepted with 0, but exportCalFile then treats that slot as vacant.
int TvDDCManager::importCalFile(int slot, const char* name, int length) {
    Call call("TvDDCManager::importCalFile", slot, name, length);
    int result = call.answer(validSlot(slot) && name != nullptr ? 0 : -1);
    if (result == 0) Store<std::string>::set(key("CalFile", slot), name);
    return result;
}

int TvDDCManager::exportCalFile(int slot, const char* name, int length) {
    Call call("TvDDCManager::exportCalFile", slot, name, length);
    // An empty kept name stands for "no file in this slot". The name passed in is only checked for
    // null and is not compared with the kept one.
    bool present = validSlot(slot) && !Store<std::string>::get(key("CalFile", slot)).empty();
    return call.answer(present && name != nullptr ? 0 : -1);
}

// Deleting from a valid slot that holds nothing also answers 0; only the slot number decides.
int TvDDCManager::deleteCalFile(int slot) {
    Call call("TvDDCManager::deleteCalFile", slot);
    int result = call.answer(validSlot(slot) ? 0 : -1);
    if (result == 0) Store<std::string>::erase(key("CalFile", slot));
    return result;
}

std::string TvDDCManager::getCalFileName(int slot) {
    Call call("TvDDCManager::getCalFileName", slot);
    return call.answer(Store<std::string>::get(key("CalFile", slot)));
}

TvDumpManager* TvDumpManager::GetInstance() {
    static TvDumpManager* instance = new TvDumpManager();
    return instance;
}

int TvDumpManager::onDump(int fd, char const** args, unsigned int numArgs) {
    std::vector<std::string> names;
    for (unsigned int i = 0; args != nullptr && i < numArgs; ++i) {
        // A null entry becomes an empty text, because building a std::string from a null pointer
        // is undefined.
        names.push_back(args[i] ? args[i] : "");
    }
    Call call("TvDumpManager::onDump", fd, names, numArgs);
    std::string text = "libzpq dump:";
    for (const std::string& name : names) text += " " + name;
    text += "\n";
    ssize_t written = ::write(fd, text.data(), text.size());
    // The text is written before the answer is chosen, so a scripted result changes the return
    // value but not the output. A short write counts as failure: arguments "a" and "b" give
    // "libzpq dump: a b" and a newline, and all 17 bytes must go out for 0.
    return call.answer(written == ssize_t(text.size()) ? 0 : -1);
}
