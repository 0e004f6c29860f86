// Every wire atom of the package through a parcel image, as a peer process receives it: the value
// read back equals the value written, and each atom takes the buffers its wire form prescribes.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vendor/quorvel/hardware/tvhalserver/1.0/wire.h>

#include "sim_values.h"

namespace {

using namespace tvhal_sim;
using ::android::OK;
using ::android::hardware::ParcelWire;

// The parcel as the other process sees it (descriptors duplicated, as the socket does).
void receive(const Parcel& sent, Parcel* received) {
    ParcelWire wire;
    // A failed ASSERT leaves only this function, so the caller goes on with an empty parcel and
    // its own read then fails as well.
    ASSERT_EQ(sent.flatten(&wire), OK);
    // Gives the receiving side descriptors of its own, so that neither parcel depends on the
    // other's staying open.
    for (int& fd : wire.fds) fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ASSERT_EQ(received->unflatten(std::move(wire)), OK);
}

template <class Atom>
std::string roundTrip(const OwnedOf<Atom>& value, size_t* buffers = nullptr) {
    Parcel sent;
    EXPECT_EQ(Wire<Atom>::write(&sent, value), OK);
    // Counted on the sending side, before the parcel is flattened.
    if (buffers) *buffers = sent.bufferCount();
    Parcel received;
    receive(sent, &received);
    typename Wire<Atom>::Held held{};
    EXPECT_EQ(Wire<Atom>::read(received, &held), OK);
    // The text is built while the received parcel still exists, because what was read may point
    // into its buffers. Comparing text also spares the structs an equality operator.
    return Text<Atom>::of(Wire<Atom>::get(held));
}

template <class... Atom>
void expectEveryAtomRoundTrips(uint32_t code) {
    (
        [&] {
            // Each atom runs in a lambda of its own, called at once, so this trace covers just
            // that atom and a failure names the type at fault.
            SCOPED_TRACE(HalName<Atom>::kValue);
            const auto value = Make<Atom>::value(code, 1);
            EXPECT_EQ(roundTrip<Atom>(value), Text<Atom>::of(value));
        }(),
        ...);
}

// The trailing comma lets the expanded list stand in front of a further template argument, which
// the call in the test below supplies.
#define TVHAL_STRUCT_ATOM(type, size) Struct<type>,
template <class... S>
struct StructAtoms {
    static void check(uint32_t code) { expectEveryAtomRoundTrips<S...>(code); }
};

TEST(Wire, EveryAtomArrivesUnchanged) {
    // Codes 5..9 give vectors of every length from 0 to 4.
    for (uint32_t code = 5; code < 10; ++code) {
        SCOPED_TRACE(code);
        expectEveryAtomRoundTrips<I32, U32, U16, U8, U64, Bool, Source, Res,
                                  Enum<tvin_sig_fmt_e_hidl>, ArrU8x2048, ArrU16x256, Str, VecU8,
                                  VecU16, VecU32, VecI32, VecStr>(code);
        StructAtoms<TVHAL_STRUCT_TYPES(TVHAL_STRUCT_ATOM) Struct<POWER_TIME_T_hidl>>::check(code);
    }
}

TEST(Wire, EachAtomTakesTheBuffersOfItsForm) {
    // Five buffers are expected: the vector header, one child holding the three string headers,
    // and one character buffer per string. The empty string in the middle has its own buffer too.
    const hidl_vec<hidl_string> threeStrings = {"a", "", "ccc"};
    const struct {
        const char* what;
        // Hides the different atom types behind one signature, so that all cases fit in one table.
        std::function<std::string(size_t*)> send;
        size_t buffers;
    } cases[] = {
        {"int32", [](size_t* n) { return roundTrip<I32>(-5, n); }, 0},
        {"struct: one buffer", [](size_t* n) { return roundTrip<Struct<vpp_hist_param_s_hidl>>(Make<Struct<vpp_hist_param_s_hidl>>::value(1, 1), n); }, 1},
        {"array: one buffer", [](size_t* n) { return roundTrip<ArrU8x2048>(Make<ArrU8x2048>::value(1, 1), n); }, 1},
        {"string: header and characters", [](size_t* n) { return roundTrip<Str>(hidl_string("x"), n); }, 2},
        {"empty string", [](size_t* n) { return roundTrip<Str>(hidl_string(), n); }, 2},
        {"empty vector: header and empty child", [](size_t* n) { return roundTrip<VecU8>(hidl_vec<uint8_t>(), n); }, 2},
        {"empty vector of strings: no string children", [](size_t* n) { return roundTrip<VecStr>(hidl_vec<hidl_string>(), n); }, 2},
        {"vector of three strings", [&](size_t* n) { return roundTrip<VecStr>(threeStrings, n); }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts at a count no case expects, so a send that failed to set it can't pass by
        // accident.
        size_t buffers = 99;
        c.send(&buffers);
        EXPECT_EQ(buffers, c.buffers);
    }
}

// The values are written through the atoms but read back with the parcel's plain calls, which
// checks the format itself and not just that writer and reader agree.
TEST(Wire, InputSourceTravelsSignedAndOtherEnumsUnsigned) {
    Parcel sent;
    ASSERT_EQ(Wire<Source>::write(&sent, static_cast<tv_source_input_t_hidl>(-2)), OK);
    // The top bit is set, so this value would turn negative if it were handled as signed.
    ASSERT_EQ(Wire<Enum<hdr_type_e_hidl>>::write(&sent, static_cast<hdr_type_e_hidl>(0x80000001u)), OK);
    // Needs more than 32 bits; cut to one word it would come back as 0x23456789.
    ASSERT_EQ(Wire<U64>::write(&sent, uint64_t{0x123456789}), OK);
    // Plain words on the wire, in order.
    Parcel received;
    receive(sent, &received);
    int32_t source = 0;
    uint32_t hdr = 0;
    uint64_t wide = 0;
    EXPECT_EQ(received.readInt32(&source), OK);
    EXPECT_EQ(received.readUint32(&hdr), OK);
    EXPECT_EQ(received.readUint64(&wide), OK);
    EXPECT_EQ(source, -2);
    EXPECT_EQ(hdr, 0x80000001u);
    EXPECT_EQ(wide, uint64_t{0x123456789});
}

TEST(Wire, AStructOfAnotherSizeIsRefused) {
    Parcel sent;
    ASSERT_EQ(Wire<Struct<tvin_info_t_hidl>>::write(&sent, Make<Struct<tvin_info_t_hidl>>::value(7, 0)), OK);
    Parcel received;
    receive(sent, &received);
    // The reader expects a struct of a different size from the one sent. It must compare sizes
    // before handing out a pointer, or the caller would see foreign bytes as its own fields.
    Wire<Struct<tvin_rect_s_hidl>>::Held held = nullptr;
    EXPECT_NE(Wire<Struct<tvin_rect_s_hidl>>::read(received, &held), OK);
}

TEST(Wire, AShortParcelGivesAReadErrorNotACrash) {
    Parcel sent;
    ASSERT_EQ(Wire<I32>::write(&sent, 1), OK);
    Parcel received;
    receive(sent, &received);
    // The parcel satisfies the first of the three values only. Reading must stop with an error at
    // the string vector, where the data has run out.
    Values<List<I32, VecStr, Struct<vpp_pq_para_t_hidl>>>::Held held;
    // The extra parentheses keep the commas in the template arguments from splitting the macro's
    // arguments.
    EXPECT_NE((Values<List<I32, VecStr, Struct<vpp_pq_para_t_hidl>>>::read(received, &held)), OK);
}

}  // namespace
