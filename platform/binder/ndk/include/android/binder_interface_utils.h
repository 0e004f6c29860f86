// ndk:: bases of NDK binder interfaces: shared ownership from `this`, the interface base with its
// binder class, and the local (Bn) and proxy (Bp) halves.
#pragma once

#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include <android/binder_auto_utils.h>
#include <android/binder_ibinder.h>

namespace ndk {

// An object owned by shared pointers that can hand out a shared pointer to itself.
class SharedRefBase {
  public:
    SharedRefBase() = default;
    virtual ~SharedRefBase() = default;

    std::shared_ptr<SharedRefBase> ref() {
        std::shared_ptr<SharedRefBase> self = mThis.lock();
        std::call_once(mFlagThis, [&] { mThis = self = std::shared_ptr<SharedRefBase>(this); });
        return self;
    }
    template <typename Child>
    std::shared_ptr<Child> ref() {
        return std::static_pointer_cast<Child>(ref());
    }
    template <typename Child>
    std::shared_ptr<const Child> ref() const {
        return std::static_pointer_cast<const Child>(const_cast<SharedRefBase*>(this)->ref());
    }

    template <class T, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        T* t = new T(std::forward<Args>(args)...);
        return t->template ref<T>();
    }

    // Objects are made only through make(), never on the stack or with a bare new elsewhere.
    static void operator delete(void* p) { ::operator delete(p); }

  private:
    std::once_flag mFlagThis;
    std::weak_ptr<SharedRefBase> mThis;
};

class ICInterface : public SharedRefBase {
  public:
    virtual SpAIBinder asBinder() = 0;
    virtual bool isRemote() = 0;
    // The hooks every class of ours gets; by default they write nothing and succeed.
    virtual binder_status_t dump(int /*fd*/, const char** /*args*/, uint32_t /*numArgs*/) {
        return STATUS_OK;
    }
    virtual binder_status_t handleShellCommand(int /*in*/, int /*out*/, int /*err*/,
                                               const char** /*argv*/, uint32_t /*argc*/) {
        return STATUS_OK;
    }

    // A class whose binders hold a strong reference to the interface that made them.
    static AIBinder_Class* defineClass(const char* interfaceDescriptor,
                                       AIBinder_Class_onTransact onTransact) {
        AIBinder_Class* clazz = AIBinder_Class_define(interfaceDescriptor, ICInterfaceData::onCreate,
                                                      ICInterfaceData::onDestroy, onTransact);
        if (clazz == nullptr) return nullptr;
        AIBinder_Class_setOnDump(clazz, ICInterfaceData::onDump);
        AIBinder_Class_setHandleShellCommand(clazz, ICInterfaceData::handleShellCommand);
        return clazz;
    }

  private:
    struct ICInterfaceData {
        std::shared_ptr<ICInterface> interface;

        static std::shared_ptr<ICInterface> getInterface(AIBinder* binder) {
            if (binder == nullptr) return nullptr;
            auto* data = static_cast<ICInterfaceData*>(AIBinder_getUserData(binder));
            return data == nullptr ? nullptr : data->interface;
        }
        static void* onCreate(void* args) {
            auto* interface = static_cast<ICInterface*>(args);
            return new ICInterfaceData{interface->ref<ICInterface>()};
        }
        static void onDestroy(void* userData) { delete static_cast<ICInterfaceData*>(userData); }
        static binder_status_t onDump(AIBinder* binder, int fd, const char** args,
                                      uint32_t numArgs) {
            std::shared_ptr<ICInterface> interface = getInterface(binder);
            return interface != nullptr ? interface->dump(fd, args, numArgs) : STATUS_DEAD_OBJECT;
        }
        static binder_status_t handleShellCommand(AIBinder* binder, int in, int out, int err,
                                                  const char** argv, uint32_t argc) {
            std::shared_ptr<ICInterface> interface = getInterface(binder);
            return interface != nullptr ? interface->handleShellCommand(in, out, err, argv, argc)
                                        : STATUS_DEAD_OBJECT;
        }
    };
};

// The local half: makes its binder on first use (and again after the last strong reference to it
// went), keeping only a weak reference.
template <typename INTERFACE>
class BnCInterface : public INTERFACE {
  public:
    BnCInterface() = default;
    ~BnCInterface() override = default;

    SpAIBinder asBinder() override final {
        std::lock_guard<std::mutex> lock(mMutex);
        SpAIBinder binder;
        if (mWeakBinder.get() != nullptr) binder.set(AIBinder_Weak_promote(mWeakBinder.get()));
        if (binder.get() == nullptr) {
            binder = createBinder();
            mWeakBinder.set(AIBinder_Weak_new(binder.get()));
        }
        return binder;
    }
    bool isRemote() override final { return false; }

  protected:
    // Usually AIBinder_new of the interface's class with `this` as the argument.
    virtual SpAIBinder createBinder() = 0;

  private:
    std::mutex mMutex;
    ScopedAIBinder_Weak mWeakBinder;
};

// The proxy half: holds the remote binder.
template <typename INTERFACE>
class BpCInterface : public INTERFACE {
  public:
    explicit BpCInterface(const SpAIBinder& binder) : mBinder(binder) {}
    ~BpCInterface() override = default;

    SpAIBinder asBinder() override final { return mBinder; }
    bool isRemote() override final { return AIBinder_isRemote(mBinder.get()); }
    binder_status_t dump(int fd, const char** args, uint32_t numArgs) override {
        return AIBinder_dump(asBinder().get(), fd, args, numArgs);
    }

  private:
    SpAIBinder mBinder;
};

}  // namespace ndk
