// Interfaces over binders: the local (Bn) and proxy (Bp) halves and the declaration macros.
#pragma once

#include <binder/Binder.h>
#include <utils/StrongPointer.h>

namespace android {

// Lets code hold one interface pointer whether the object behind it lives in this process or is
// reached through a remote binder. A cast asks the binder for a local implementation by descriptor
// and uses that object directly if there is one, otherwise it wraps the binder in a new proxy. The
// way back goes through onAsBinder, which the local half answers with itself and the proxy half
// with the binder it holds. RefBase is a virtual base throughout, so an object that is both
// interface and binder has a single reference count.
class IInterface : public virtual RefBase {
  public:
    IInterface();
    static sp<IBinder> asBinder(const IInterface* iface);
    static sp<IBinder> asBinder(const sp<IInterface>& iface);

  protected:
    ~IInterface() override;
    virtual IBinder* onAsBinder() = 0;
};

// INTERFACE needs a static asInterface, which the two macros below supply; with theirs a null
// binder gives a null interface.
template <typename INTERFACE>
inline sp<INTERFACE> interface_cast(const sp<IBinder>& obj) {
    return INTERFACE::asInterface(obj);
}

template <typename INTERFACE>
class BnInterface : public INTERFACE, public BBinder {
  public:
    // Matches by descriptor text, not by C++ type. On a match asInterface gets this very object,
    // so calls on it are plain virtual calls with no parcel; null makes it build a proxy instead.
    sp<IInterface> queryLocalInterface(const String16& descriptor) override {
        if (descriptor == INTERFACE::descriptor) return sp<IInterface>(static_cast<INTERFACE*>(this));
        return nullptr;
    }
    // Overrides the function of both bases, the interface's and BBinder's, so either view of the
    // object reports the same descriptor.
    const String16& getInterfaceDescriptor() const override { return INTERFACE::descriptor; }

  protected:
    typedef INTERFACE BaseInterface;
    // Adds no reference: a caller that keeps the pointer must take its own.
    IBinder* onAsBinder() override { return this; }
};

template <typename INTERFACE>
class BpInterface : public INTERFACE, public BpRefBase {
  public:
    explicit BpInterface(const sp<IBinder>& remote) : BpRefBase(remote) {}

  protected:
    typedef INTERFACE BaseInterface;
    // Valid while this proxy lives, since the strong reference in BpRefBase keeps the binder.
    IBinder* onAsBinder() override { return remote(); }
};

}  // namespace android

// Takes the name without its leading I: Foo declares members for IFoo. It ends in a public
// section, so the declarations after it are public.
#define DECLARE_META_INTERFACE(INTERFACE)                                                   \
  public:                                                                                   \
    static const ::android::String16 descriptor;                                            \
    static ::android::sp<I##INTERFACE> asInterface(const ::android::sp<::android::IBinder>& obj); \
    virtual const ::android::String16& getInterfaceDescriptor() const;                      \
    I##INTERFACE();                                                                         \
    virtual ~I##INTERFACE();                                                                \
    static bool setDefaultImpl(::android::sp<I##INTERFACE> impl);                           \
    static const ::android::sp<I##INTERFACE>& getDefaultImpl();                             \
                                                                                            \
  private:                                                                                  \
    static ::android::sp<I##INTERFACE> default_impl;                                        \
                                                                                            \
  public:

// Expand once per interface, in a source file where the Bp class is complete, because asInterface
// constructs it. A proxy is made whenever the local query yields null, so a non-null result does
// not prove that the remote object implements the interface. The first non-null default
// implementation stays: after setDefaultImpl(a) returns true, setDefaultImpl(b) returns false and
// getDefaultImpl still gives a.
#define IMPLEMENT_META_INTERFACE(INTERFACE, NAME)                                           \
    const ::android::String16 I##INTERFACE::descriptor(NAME);                               \
    const ::android::String16& I##INTERFACE::getInterfaceDescriptor() const {               \
        return I##INTERFACE::descriptor;                                                    \
    }                                                                                       \
    ::android::sp<I##INTERFACE> I##INTERFACE::asInterface(                                  \
            const ::android::sp<::android::IBinder>& obj) {                                 \
        ::android::sp<I##INTERFACE> intr;                                                   \
        if (obj != nullptr) {                                                               \
            intr = ::android::sp<I##INTERFACE>::cast(obj->queryLocalInterface(I##INTERFACE::descriptor)); \
            if (intr == nullptr) intr = ::android::sp<Bp##INTERFACE>::make(obj);            \
        }                                                                                   \
        return intr;                                                                        \
    }                                                                                       \
    ::android::sp<I##INTERFACE> I##INTERFACE::default_impl;                                 \
    bool I##INTERFACE::setDefaultImpl(::android::sp<I##INTERFACE> impl) {                   \
        if (!I##INTERFACE::default_impl && impl) {                                          \
            I##INTERFACE::default_impl = std::move(impl);                                   \
            return true;                                                                    \
        }                                                                                   \
        return false;                                                                       \
    }                                                                                       \
    const ::android::sp<I##INTERFACE>& I##INTERFACE::getDefaultImpl() {                     \
        return I##INTERFACE::default_impl;                                                  \
    }                                                                                       \
    I##INTERFACE::I##INTERFACE() {}                                                         \
    I##INTERFACE::~I##INTERFACE() {}
