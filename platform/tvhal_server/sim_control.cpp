// Both ends of the simulated server's control interface. The requests are plain parcels: the
// interface token, then scalars, vectors and strings in the package's wire forms.
#define LOG_TAG "tvhal_server"

#include "sim_control.h"

#include <signal.h>
#include <deque>
#include <unistd.h>

#include <android/hidl/base/1.0/BnHwBase.h>
#include <hidl/HidlBinderSupport.h>
#include <hidl/ServiceManagement.h>
#include <hidl/Static.h>
#include <hidl/Status.h>
#include <hwbinder/Parcel.h>
#include <log/log.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/wire.h>

namespace tvhal_sim {

using ::android::OK;
using ::android::status_t;
using ::android::hardware::IBinder;
using ::android::hardware::Parcel;
using ::android::hidl::base::V1_0::BnHwBase;
using ::android::hidl::base::V1_0::IBase;

namespace {

// The local object: what the registry and the stub factory see of the control interface.
struct ControlObject : public IBase {
    explicit ControlObject(const sp<TvhalServerSim>& sim) : sim(sim) {}

    ::android::hardware::Return<void> interfaceChain(interfaceChain_cb cb) override {
        cb({kControlDescriptor, IBase::descriptor});
        return ::android::hardware::Void();
    }
    ::android::hardware::Return<void> interfaceDescriptor(interfaceDescriptor_cb cb) override {
        cb(kControlDescriptor);
        return ::android::hardware::Void();
    }

    const sp<TvhalServerSim> sim;
};

// The parcel refers to the header and characters until it is sent: `kept` holds them.
status_t writeString(Parcel* parcel, const std::string& text, std::deque<hidl_string>* kept) {
    kept->emplace_back(text);
    return Wire<Str>::write(parcel, kept->back());
}

status_t readString(const Parcel& parcel, std::string* text) {
    Wire<Str>::Held held = nullptr;
    const status_t err = Wire<Str>::read(parcel, &held);
    if (err == OK) *text = std::string(*held);
    return err;
}

class ControlStub : public BnHwBase {
public:
    explicit ControlStub(const sp<ControlObject>& control)
        : BnHwBase(control, "tvhost.tvhal_sim@1.0", "ISimControl"), mSim(control->sim) {}

    status_t onTransact(uint32_t code, const Parcel& data, Parcel* reply, uint32_t flags,
                        TransactCallback callback) override {
        if (code < kEmitEvent || code > kDie) {
            return BnHwBase::onTransact(code, data, reply, flags, callback);
        }
        if (!data.enforceInterface(kControlDescriptor)) return ::android::BAD_TYPE;
        std::deque<hidl_string> kept;
        status_t err = serve(code, data, reply, &kept);
        if (err == OK) callback(*reply);
        return err;
    }

private:
    status_t serve(uint32_t code, const Parcel& data, Parcel* reply, std::deque<hidl_string>* kept) {
        switch (code) {
            case kEmitEvent: {
                int32_t type = 0;
                Wire<VecI32>::Held ints = nullptr;
                Wire<VecStr>::Held strings = nullptr;
                status_t err = data.readInt32(&type);
                if (err == OK) err = Wire<VecI32>::read(data, &ints);
                if (err == OK) err = Wire<VecStr>::read(data, &strings);
                if (err != OK) return err;
                return reply->writeInt32(static_cast<int32_t>(mSim->emitEvent(type, *ints, *strings)));
            }
            case kReadJournal: {
                const std::vector<JournalEntry> entries = mSim->journal();
                status_t err = reply->writeInt32(static_cast<int32_t>(entries.size()));
                for (size_t i = 0; err == OK && i < entries.size(); ++i) {
                    err = reply->writeInt32(static_cast<int32_t>(entries[i].code));
                    if (err == OK) err = writeString(reply, entries[i].name, kept);
                    if (err == OK) err = writeString(reply, entries[i].arguments, kept);
                    if (err == OK) err = writeString(reply, entries[i].answer, kept);
                }
                return err;
            }
            case kClearJournal:
                mSim->clearJournal();
                return OK;
            case kScript: {
                int32_t target = 0;
                int32_t answer = 0;
                status_t err = data.readInt32(&target);
                if (err == OK) err = data.readInt32(&answer);
                if (err == OK) mSim->script(static_cast<uint32_t>(target), answer);
                return err;
            }
            case kClearScripts:
                mSim->clearScripts();
                return OK;
            case kSetWakeUpMode: {
                int32_t mode = 0;
                status_t err = data.readInt32(&mode);
                if (err == OK) mSim->setWakeUpMode(mode);
                return err;
            }
            case kDie:
                ALOGI("told to die");
                kill(getpid(), SIGKILL);
                return OK;
        }
        return ::android::UNKNOWN_TRANSACTION;
    }

    const sp<TvhalServerSim> mSim;
};

}  // namespace

status_t registerControl(const sp<TvhalServerSim>& sim) {
    ::android::hardware::details::getBnConstructorMap().set(
            kControlDescriptor, [](void* object) -> sp<IBinder> {
                return new ControlStub(static_cast<ControlObject*>(object));
            });
    sp<IBase> control = new ControlObject(sim);
    return ::android::hardware::details::registerAsServiceInternal(control, "default");
}

std::unique_ptr<SimControl> SimControl::connect(bool wait) {
    sp<IBase> base = ::android::hardware::details::getRawServiceInternal(kControlDescriptor,
                                                                         "default", wait, false);
    if (base == nullptr) return nullptr;
    sp<IBinder> remote = ::android::hardware::details::getOrCreateCachedBinder(base.get());
    if (remote == nullptr) return nullptr;
    std::unique_ptr<SimControl> control(new SimControl(remote));
    control->mBase = base;
    return control;
}

status_t SimControl::call(uint32_t code, const Parcel& data,
                          const std::function<status_t(const Parcel&)>& read) {
    Parcel reply;
    status_t readError = OK;
    status_t err = mRemote->transact(code, data, &reply, 0, [&](Parcel& received) {
        if (read) readError = read(received);
    });
    return err != OK ? err : readError;
}

namespace {
Parcel* request(Parcel* data) {
    data->writeInterfaceToken(kControlDescriptor);
    return data;
}
}  // namespace

status_t SimControl::emitEvent(int32_t type, const std::vector<int32_t>& ints,
                               const std::vector<std::string>& strings, int32_t* delivered) {
    // The parcel refers to these until the call has been sent.
    const hidl_vec<int32_t> intList(ints);
    const hidl_vec<hidl_string> stringList(std::vector<hidl_string>(strings.begin(), strings.end()));
    Parcel data;
    request(&data)->writeInt32(type);
    status_t err = Wire<VecI32>::write(&data, intList);
    if (err == OK) err = Wire<VecStr>::write(&data, stringList);
    if (err != OK) return err;
    return call(kEmitEvent, data, [&](const Parcel& reply) { return reply.readInt32(delivered); });
}

status_t SimControl::readJournal(std::vector<JournalEntry>* entries) {
    Parcel data;
    request(&data);
    return call(kReadJournal, data, [&](const Parcel& reply) {
        int32_t count = 0;
        status_t err = reply.readInt32(&count);
        entries->clear();
        for (int32_t i = 0; err == OK && i < count; ++i) {
            JournalEntry entry;
            int32_t code = 0;
            err = reply.readInt32(&code);
            entry.code = static_cast<uint32_t>(code);
            if (err == OK) err = readString(reply, &entry.name);
            if (err == OK) err = readString(reply, &entry.arguments);
            if (err == OK) err = readString(reply, &entry.answer);
            if (err == OK) entries->push_back(std::move(entry));
        }
        return err;
    });
}

status_t SimControl::clearJournal() {
    Parcel data;
    return call(kClearJournal, *request(&data), nullptr);
}

status_t SimControl::script(uint32_t code, int32_t answer) {
    Parcel data;
    request(&data)->writeInt32(static_cast<int32_t>(code));
    data.writeInt32(answer);
    return call(kScript, data, nullptr);
}

status_t SimControl::clearScripts() {
    Parcel data;
    return call(kClearScripts, *request(&data), nullptr);
}

status_t SimControl::setWakeUpMode(int32_t mode) {
    Parcel data;
    request(&data)->writeInt32(mode);
    return call(kSetWakeUpMode, data, nullptr);
}

status_t SimControl::die() {
    Parcel data;
    const status_t err = call(kDie, *request(&data), nullptr);
    // The server ends before it can answer.
    return err == ::android::DEAD_OBJECT || err == OK ? OK : err;
}

}  // namespace tvhal_sim
