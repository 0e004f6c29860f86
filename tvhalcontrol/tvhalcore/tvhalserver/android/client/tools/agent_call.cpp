// The by-name table of tvhalAgent's operations, and how each argument is read from text and an
// output written back. Each parameter has a role: "in" (an input), "out" (one value or record
// through a pointer or reference), "text" (a buffer holding a string), "buf:COUNT" (a buffer of
// COUNT elements: a number, aK (the value of argument K after the call), aK*aM or ret), "sizeK"
// (an input that is the size of argument K's buffer), "inout" (a list read and written back),
// "mem" (an address of memory the operation allocated, freed after printing) or "-" (by type:
// values, constant pointers and constant references are inputs, other pointers and references
// outputs).
#include "agent_call.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <type_traits>

#include <tvhost/control_args.h>

#include "tvhalAgent.h"

namespace tvhal_agent_call {
namespace {

// The reference has to go first: removing const from `const T&` itself changes nothing, as the
// const belongs to the referred type.
template <class T>
using Base = std::remove_cv_t<std::remove_reference_t<T>>;

// Two lower-case digits a byte, high half first, in memory order: the bytes 0a ff give "0aff".
// Size 0 gives an empty text. parseHex reads the same form back.
std::string hex(const void* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// Writes only as many bytes as the text holds and leaves the rest of `out` alone, which is how
// short inputs end up zero-padded. Empty text is accepted as zero bytes. After a bad digit the
// pairs before it are already written, so `out` must not be used when this returns false.
bool parseHex(const std::string& text, uint8_t* out, size_t capacity, std::string* error) {
    if (text.size() % 2 != 0 || text.size() / 2 > capacity) {
        *error = "hex of at most " + std::to_string(capacity) + " bytes expected: " + text;
        return false;
    }
    for (size_t i = 0; i < text.size(); i += 2) {
        // Both digits are checked before the conversion because std::stoul would also take a sign
        // or a blank, reading "+5" as 5, and throws when it finds no number. The cast keeps
        // negative char values out of isxdigit, which is undefined for them.
        if (!isxdigit(static_cast<unsigned char>(text[i])) || !isxdigit(static_cast<unsigned char>(text[i + 1]))) {
            *error = "not hex: " + text;
            return false;
        }
        out[i / 2] = static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16));
    }
    return true;
}

// Sets `*out` from the whole text or fails with a reason. A bool takes four fixed words, an enum
// goes through its underlying integer type without a check that the value names an enumerator, and
// other types go through the widest integer and are then checked against V's range.
template <class V>
bool parseNumber(const std::string& text, V* out, std::string* error) {
    if constexpr (std::is_same<V, bool>::value) {
        // The comma expression assigns first and then returns true.
        if (text == "true" || text == "1") return *out = true, true;
        if (text == "false" || text == "0") return *out = false, true;
        *error = "true or false expected: " + text;
        return false;
    } else if constexpr (std::is_enum<V>::value) {
        std::underlying_type_t<V> value{};
        if (!parseNumber(text, &value, error)) return false;
        *out = static_cast<V>(value);
        return true;
    } else {
        // strtoll and strtoull set errno on overflow but do not clear it on success, so an old
        // value would look like a failure.
        errno = 0;
        char* end = nullptr;
        // Needed on its own: for an empty text `end` points at the terminator and the value is 0,
        // so the other tests would accept it.
        bool ok = !text.empty();
        if constexpr (std::is_signed<V>::value) {
            // Base 0 lets the prefix choose: "10" is 10, "0x10" is 16 and "010" is 8.
            const long long value = std::strtoll(text.c_str(), &end, 0);
            // Requiring `end` at the terminator rejects trailing text such as "12x". The range
            // test rejects 200 for an 8-bit signed V, whose maximum is 127.
            ok = ok && *end == '\0' && errno == 0 && value >= std::numeric_limits<V>::min() &&
                 value <= std::numeric_limits<V>::max();
            *out = static_cast<V>(value);
        } else {
            const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
            // strtoull accepts a minus sign and wraps, so "-1" would become the largest 64-bit
            // value; the first character is tested to refuse it.
            ok = ok && text[0] != '-' && *end == '\0' && errno == 0 && value <= std::numeric_limits<V>::max();
            *out = static_cast<V>(value);
        }
        if (!ok) *error = "not a number of " + std::to_string(sizeof(V) * 8) + " bits: " + text;
        return ok;
    }
}

// The reverse of parseNumber for results and scalar outputs. Enums print as their underlying
// number, and one-byte types as numbers rather than characters, so 'A' prints as 65.
template <class V>
std::string numberText(V value) {
    if constexpr (std::is_same<V, bool>::value) {
        return value ? "true" : "false";
    } else if constexpr (std::is_enum<V>::value) {
        return std::to_string(static_cast<std::underlying_type_t<V>>(value));
    } else if constexpr (sizeof(V) == 1) {
        return std::to_string(static_cast<int>(value));
    } else {
        return std::to_string(value);
    }
}

// What the counts of buffers refer to once the operation has run.
struct Numbers {
    // Index 0 is a filler, so that args[3] is argument 3. Arguments without a numeric value hold
    // 0.
    std::vector<long long> args;  // by 1-based position
    long long result = 0;

    // Resolves one word of a count: "ret" is the result, "a3" the value of argument 3, anything
    // else a decimal literal. A position outside the arguments gives 0, so the buffer it counts
    // prints as empty.
    long long term(const std::string& word) const {
        if (word == "ret") return result;
        if (!word.empty() && word[0] == 'a') {
            const size_t k = std::strtoul(word.c_str() + 1, nullptr, 10);
            return k >= 1 && k < args.size() ? args[k] : 0;
        }
        return std::strtoll(word.c_str(), nullptr, 10);
    }
    // One product at most: the text is split at the first '*'. With argument 1 at 4 and argument 2
    // at 3, "a1*a2" gives 12 and "a1" gives 4.
    long long count(const std::string& expression) const {
        const size_t star = expression.find('*');
        if (star == std::string::npos) return term(expression);
        return term(expression.substr(0, star)) * term(expression.substr(star + 1));
    }
};

// Default is settled later by the slot: PlaceSlot turns it into In or Out by constness and
// ListSlot into In. ValueSlot and HidlTextSlot are inputs whatever the role says.
enum class Role { Default, In, Out, Text, Buf, Size, InOut, Mem };

struct RoleForm {
    Role role = Role::Default;
    std::string count;  // Buf: the element count; Size: the position of the buffer
};

// Whole words are matched first, then the prefixes, whose remainder goes to `count`: "buf:a1*a2"
// keeps "a1*a2" and "size2" keeps "2". An unmatched word, "-" among them, leaves the role Default.
RoleForm parseRole(const std::string& word) {
    RoleForm form;
    if (word == "in") form.role = Role::In;
    else if (word == "out") form.role = Role::Out;
    else if (word == "text") form.role = Role::Text;
    else if (word == "inout") form.role = Role::InOut;
    else if (word == "mem") form.role = Role::Mem;
    else if (word.rfind("buf:", 0) == 0) form.role = Role::Buf, form.count = word.substr(4);
    else if (word.rfind("size", 0) == 0) form.role = Role::Size, form.count = word.substr(4);
    return form;
}

// ---- One argument of an operation ----

class SlotBase {
public:
    virtual ~SlotBase() = default;
    virtual bool input() const = 0;
    virtual bool output() const = 0;
    // Called for inputs only, before the operation runs; on failure `error` holds the reason.
    virtual bool parse(const std::string& text, std::string* error) = 0;
    // Called for outputs after the operation has run, with the final numbers, since a buffer's
    // length may depend on the result or on another argument.
    virtual std::string print(const Numbers& numbers) const = 0;
    // True when the contents equal those from before the call. An operation that writes back the
    // very same contents cannot be told from one that wrote nothing.
    virtual bool untouched() const = 0;
    // The value that a count such as "a3" or a size check reads; 0 for slots that have no single
    // number.
    virtual long long number() const { return 0; }
    // Counted in elements, not bytes. The default of 0 means that a size role pointing at a slot
    // without a buffer accepts no size but 0.
    virtual size_t capacity() const { return 0; }
    virtual std::string kind() const = 0;
    // A text in the form that this slot's parse() reads, used to build example calls.
    virtual std::string sample() const = 0;
    const RoleForm& form() const { return mForm; }

protected:
    RoleForm mForm;
};

// Plain and unsigned char only; signed char is a different type and does not match.
template <class E>
constexpr bool kCharLike = std::is_same<E, char>::value || std::is_same<E, unsigned char>::value;
// Element types for which an "in" pointer gets a whole buffer instead of room for a single
// element.
template <class E>
constexpr bool kBufferElement = kCharLike<E> || std::is_same<E, uint16_t>::value || std::is_same<E, uint32_t>::value;

// The number is the record's size in bytes: a 12-byte record is "hex12" and takes up to 24 digits.
template <class E>
std::string recordKind() {
    return "hex" + std::to_string(sizeof(E));
}

// A value of a scalar or enum type, or a record passed by value.
template <class P>
class ValueSlot : public SlotBase {
public:
    explicit ValueSlot(RoleForm form) { mForm = form; }
    bool input() const override { return true; }
    bool output() const override { return false; }
    bool parse(const std::string& text, std::string* error) override {
        // A record is filled from its raw bytes in memory order; bytes beyond a short text keep
        // their initial value.
        if constexpr (std::is_class<P>::value) {
            return parseHex(text, reinterpret_cast<uint8_t*>(&mValue), sizeof(P), error);
        } else {
            return parseNumber(text, &mValue, error);
        }
    }
    std::string print(const Numbers&) const override { return ""; }
    bool untouched() const override { return true; }
    // For a Size role, this is the number that take() compares with the capacity of the buffer.
    long long number() const override {
        if constexpr (std::is_class<P>::value) {
            return 0;
        } else {
            return static_cast<long long>(mValue);
        }
    }
    // The tests run in order and the first that holds returns; the last line is reached only by
    // plain numbers.
    std::string kind() const override {
        if constexpr (std::is_class<P>::value) return recordKind<P>();
        if constexpr (std::is_same<P, bool>::value) return "bool";
        if constexpr (std::is_enum<P>::value) return "enum";
        return std::is_signed<P>::value ? "int" : "uint";
    }
    std::string sample() const override {
        if (mForm.role == Role::Size) return "16";
        if constexpr (std::is_class<P>::value) return "01";
        return std::is_same<P, bool>::value ? "true" : "1";
    }
    P get() { return mValue; }

private:
    P mValue{};
};

// A HIDL string input.
template <class P>
class HidlTextSlot : public SlotBase {
public:
    explicit HidlTextSlot(RoleForm form) { mForm = form; }
    bool input() const override { return true; }
    bool output() const override { return false; }
    // Cannot fail: the text is taken as it is, empty or with commas.
    bool parse(const std::string& text, std::string*) override {
        mValue = text;
        return true;
    }
    std::string print(const Numbers&) const override { return ""; }
    bool untouched() const override { return true; }
    std::string kind() const override { return "text"; }
    std::string sample() const override { return "t"; }
    // When P is a reference it refers to mValue, so the slot has to outlive the operation;
    // Invoker::call keeps it until it returns.
    P get() { return mValue; }

private:
    ::android::hardware::hidl_string mValue;
};

// A pointer or a reference: to bytes of the tool's own, inputs zero-padded, outputs prefilled.
template <class P>
class PlaceSlot : public SlotBase {
    static constexpr bool kPointer = std::is_pointer<P>::value;
    using Target = std::conditional_t<kPointer, std::remove_pointer_t<P>, std::remove_reference_t<P>>;
    using E = std::remove_cv_t<Target>;
    // Looks at what is pointed or referred to: true for `const char*` and `const T&`, false for
    // `char*`.
    static constexpr bool kConst = std::is_const<Target>::value;

public:
    // Settles the role first, because both the size and the fill depend on it. The storage gets
    // its final size here and is not resized afterwards, so the address that get() hands out stays
    // valid.
    PlaceSlot(RoleForm form, uint8_t fill) {
        mForm = form;
        if (mForm.role == Role::Default) mForm.role = kConst ? Role::In : Role::Out;
        // Strings and counted buffers get kBufferBytes whatever their element. An input gets that
        // much only for the listed element types; a pointer to another record gets exactly
        // sizeof(E).
        const bool buffer = mForm.role == Role::Text || mForm.role == Role::Buf ||
                            (mForm.role == Role::In && kBufferElement<E>);
        // Inputs start as zeros, so short ones are padded and texts terminated. Other roles start
        // as `fill`, a pattern by which untouched() can recognise an output that was not written.
        mBytes.assign(buffer ? kBufferBytes : sizeof(E), mForm.role == Role::In ? 0 : fill);
        mBefore = mBytes;
    }
    bool input() const override { return mForm.role == Role::In; }
    // The exact opposite of input(), so a PlaceSlot is never both.
    bool output() const override { return !input(); }
    bool parse(const std::string& text, std::string* error) override {
        if constexpr (std::is_same<E, hdr_tone_mapping_s>::value) {
            // The two words, then the table the record points to.
            mTable.assign(kBufferBytes, 0);
            hdr_tone_mapping_s record{};
            // 16 digits are the record's first 8 bytes. The minimum keeps the substr calls in
            // range for shorter text, which then leaves the table all zeros.
            const size_t head = std::min<size_t>(text.size(), 16);
            if (!parseHex(text.substr(0, head), reinterpret_cast<uint8_t*>(&record), 8, error) ||
                !parseHex(text.substr(head), mTable.data(), mTable.size(), error)) {
                return false;
            }
            // The pointer is set after parsing, so it comes from mTable and not from the caller's
            // digits. mTable belongs to the slot and therefore lives through the call.
            record.table = mTable.data();
            std::memcpy(mBytes.data(), &record, sizeof record);
            return true;
        } else if constexpr (kCharLike<E> && std::is_same<E, char>::value) {
            // `>=` keeps one byte for the terminator, which is already there because the buffer
            // starts zeroed: a buffer of N bytes takes N - 1 characters.
            if (text.size() >= mBytes.size()) return *error = "text too long", false;
            std::memcpy(mBytes.data(), text.data(), text.size());
            return true;
        } else {
            // The digits are bytes in memory order, not a number: on a little-endian platform
            // "01000000" is the 32-bit value 1.
            return parseHex(text, mBytes.data(), mBytes.size(), error);
        }
    }
    std::string print(const Numbers& numbers) const override {
        switch (mForm.role) {
            case Role::Text:
                // strnlen stops at the end of the buffer when the operation left no terminator.
                return std::string(reinterpret_cast<const char*>(mBytes.data()),
                                   strnlen(reinterpret_cast<const char*>(mBytes.data()), mBytes.size()));
            case Role::Buf: {
                // The count is in elements and is turned into bytes, then limited to the buffer:
                // 256 two-byte elements give 512 bytes, or 1024 digits. A negative count, such as
                // a result of -1 under "buf:ret", prints nothing.
                const long long count = numbers.count(mForm.count);
                const size_t n = count > 0 ? std::min<size_t>(size_t(count) * sizeof(E), mBytes.size()) : 0;
                return hex(mBytes.data(), n);
            }
            // Prints the address itself as a number, not the memory behind it.
            case Role::Mem:
            case Role::Out:
                if constexpr (std::is_arithmetic<E>::value || std::is_enum<E>::value) {
                    return numberText(value());
                } else {
                    return hex(mBytes.data(), sizeof(E));
                }
            default:
                return "";
        }
    }
    bool untouched() const override { return mBytes == mBefore; }
    // Lets a scalar output serve as another argument's count, as in "buf:a5". Inputs and buffers
    // give 0.
    long long number() const override {
        if constexpr (std::is_arithmetic<E>::value || std::is_enum<E>::value) {
            if (mForm.role == Role::Out || mForm.role == Role::Mem) return static_cast<long long>(value());
        }
        return 0;
    }
    // The same unit in which take() checks a size argument; a slot for a single value or record
    // has capacity 1.
    size_t capacity() const override { return mBytes.size() / sizeof(E); }
    std::string kind() const override {
        switch (mForm.role) {
            case Role::Text: return "text";
            case Role::Buf: return "hex[" + mForm.count + "]";
            case Role::Mem: return "address";
            default: break;
        }
        if constexpr (std::is_same<E, char>::value) return "text";
        if constexpr (std::is_same<E, hdr_tone_mapping_s>::value) return "hex8+table";
        if constexpr (std::is_arithmetic<E>::value || std::is_enum<E>::value) {
            // A numeric input behind a pointer is named "hex" because parse() reads its bytes, not
            // a number.
            if (mForm.role == Role::In) return "hex";
            if constexpr (std::is_same<E, bool>::value) return "bool";
            if constexpr (std::is_enum<E>::value) return "enum";
            return std::is_signed<E>::value ? "int" : "uint";
        }
        return recordKind<E>();
    }
    std::string sample() const override {
        if constexpr (std::is_same<E, char>::value) return "t";
        return kBufferElement<E> ? "0102" : "01";
    }
    // Hands out the slot's own bytes as the type the operation expects, so what it writes lands in
    // mBytes, where print() and untouched() look.
    P get() {
        if constexpr (kPointer) {
            return reinterpret_cast<P>(mBytes.data());
        } else {
            return *reinterpret_cast<Target*>(mBytes.data());
        }
    }
    // Releases what the operation allocated for a "mem" argument, so that memory must come from
    // malloc or its relatives. An untouched slot holds the fill pattern rather than an address and
    // must not be passed to free. If the operation stored 0, free does nothing.
    ~PlaceSlot() override {
        if constexpr (std::is_same<E, uint64_t>::value) {
            if (mForm.role == Role::Mem && !untouched()) free(reinterpret_cast<void*>(static_cast<uintptr_t>(value())));
        }
    }

private:
    // Copies the bytes out instead of casting the pointer, which needs neither an aligned buffer
    // nor an E object in it.
    E value() const {
        E v;
        std::memcpy(&v, mBytes.data(), sizeof v);
        return v;
    }

    std::vector<uint8_t> mBytes;
    // The contents as constructed. parse() does not update it, which has no effect on the outcome
    // because untouched() is asked of outputs only.
    std::vector<uint8_t> mBefore;
    // Used by the tone mapping record alone; the pointer inside mBytes refers to it.
    std::vector<uint8_t> mTable;
};

// A list of numbers or texts, given as 1,2,3 or a,b; written back when it is an output.
template <class P>
class ListSlot : public SlotBase {
    using L = Base<P>;
    using E = typename L::value_type;

public:
    // The second parameter is there so that makeSlot can build this slot like a PlaceSlot; a list
    // starts empty and has no bytes to prefill.
    ListSlot(RoleForm form, uint8_t) {
        mForm = form;
        if (mForm.role == Role::Default) mForm.role = Role::In;
    }
    // InOut counts on both sides: the list takes one of the given arguments and is also printed
    // after the call.
    bool input() const override { return mForm.role == Role::In || mForm.role == Role::InOut; }
    bool output() const override { return mForm.role == Role::Out || mForm.role == Role::InOut; }
    bool parse(const std::string& text, std::string* error) override {
        for (const std::string& part : tvhost::control::splitFields(text, ',')) {
            E element{};
            if constexpr (std::is_same<E, std::string>::value) {
                element = part;
            } else if (!parseNumber(part, &element, error)) {
                return false;
            }
            mList.push_back(element);
        }
        // Taken after parsing, so for an inout list untouched() compares with the list as given. A
        // pure output is not parsed and is compared with an empty list.
        mBefore = mList;
        return true;
    }
    // Joins with commas, the form parse() reads: 1, 2 and 3 give "1,2,3", and an empty list gives
    // an empty text.
    std::string print(const Numbers&) const override {
        std::string text;
        for (size_t i = 0; i < mList.size(); ++i) {
            if (i) text += ",";
            if constexpr (std::is_same<E, std::string>::value) {
                text += mList[i];
            } else {
                text += std::to_string(mList[i]);
            }
        }
        return text;
    }
    bool untouched() const override { return mList == mBefore; }
    std::string kind() const override { return std::is_same<E, std::string>::value ? "texts" : "numbers"; }
    std::string sample() const override { return std::is_same<E, std::string>::value ? "a,b" : "1,2"; }
    // For a list P is a non-const reference, so the operation changes mList in place.
    P get() { return mList; }

private:
    L mList;
    L mBefore;
};

// Matches only a non-const reference to a vector; a vector by value or by const reference is not
// treated as a list.
template <class P>
struct IsList : std::false_type {};
template <class E>
struct IsList<std::vector<E>&> : std::true_type {};

// The order of the tests matters: lists and HIDL strings usually arrive as references too, and
// PlaceSlot would handle them as raw bytes of the object. What is neither of these, nor a pointer
// or reference, is a plain value.
template <class P>
using SlotOf = std::conditional_t<
        IsList<P>::value, ListSlot<P>,
        std::conditional_t<std::is_same<Base<P>, ::android::hardware::hidl_string>::value, HidlTextSlot<P>,
                           std::conditional_t<std::is_pointer<P>::value || std::is_reference<P>::value,
                                              PlaceSlot<P>, ValueSlot<P>>>>;

template <class P>
std::unique_ptr<SlotOf<P>> makeSlot(const RoleForm& form, uint8_t fill) {
    // PlaceSlot and ListSlot take the fill as a second argument, ValueSlot and HidlTextSlot do
    // not; the constructor decides which branch is compiled.
    if constexpr (std::is_constructible<SlotOf<P>, RoleForm, uint8_t>::value) {
        return std::make_unique<SlotOf<P>>(form, fill);
    } else {
        return std::make_unique<SlotOf<P>>(form);
    }
}

// The result as text.
template <class R>
std::string resultText(const R& value) {
    // A null pointer cannot become a std::string, so it is given a text of its own.
    if constexpr (std::is_same<R, const char*>::value) {
        return value != nullptr ? value : "(null)";
    } else if constexpr (std::is_class<R>::value) {
        return hex(&value, sizeof value);
    } else {
        return numberText(value);
    }
}
// Supplies "ret" for counts. A text or record result has no number and counts as 0.
template <class R>
long long resultNumber(const R& value) {
    if constexpr (std::is_arithmetic<R>::value || std::is_enum<R>::value) {
        return static_cast<long long>(value);
    } else {
        return 0;
    }
}

// The result has exactly `count` forms: missing words become Default and surplus ones are dropped.
// This lets the row macros pass one long list of "in" for operations of different lengths; with
// two parameters, seven words leave two.
std::vector<RoleForm> parseRoles(const std::string& roles, size_t count) {
    std::vector<RoleForm> forms;
    std::istringstream in(roles);
    for (std::string word; in >> word;) forms.push_back(parseRole(word));
    forms.resize(count);
    return forms;
}

// Declared without a body, so a member that does not fit the specialization below, for example a
// const one, fails to compile.
template <class M, M Member>
struct Invoker;

template <class R, class... P, R (tvhalAgent::*Member)(P...)>
struct Invoker<R (tvhalAgent::*)(P...), Member> {
    using Slots = std::tuple<std::unique_ptr<SlotOf<P>>...>;
    static constexpr size_t kParameters = sizeof...(P);

    static Slots makeSlots(const std::string& roles, uint8_t fill) {
        return makeSlotsAt(parseRoles(roles, sizeof...(P)), fill, std::index_sequence_for<P...>{});
    }
    template <size_t... I>
    static Slots makeSlotsAt(const std::vector<RoleForm>& forms, uint8_t fill, std::index_sequence<I...>) {
        (void)forms;  // unused by operations without arguments
        (void)fill;
        return Slots(makeSlot<P>(forms[I], fill)...);
    }
    // Borrowed pointers in parameter order, for the loops that need no static type. They are valid
    // only as long as `slots`, which owns the objects.
    static std::vector<SlotBase*> bases(Slots& slots) {
        return std::apply([](auto&... s) { return std::vector<SlotBase*>{s.get()...}; }, slots);
    }

    // Takes the inputs in order; false with the reason in `error` when they do not fit.
    static bool take(const std::vector<SlotBase*>& all, const std::vector<std::string>& args,
                     std::string* error) {
        // Counted before anything is parsed, so a wrong number of arguments is reported as such
        // and not as a bad value.
        size_t inputs = 0;
        for (SlotBase* slot : all) inputs += slot->input();
        if (args.size() != inputs) {
            *error = std::to_string(inputs) + " argument(s) expected, " + std::to_string(args.size()) + " given";
            return false;
        }
        // `next` walks the given texts and `i` the parameters, and the two drift apart where
        // outputs are skipped. With roles "in text in" the second text given belongs to parameter
        // 3 and its errors say "argument 3".
        size_t next = 0;
        for (size_t i = 0; i < all.size(); ++i) {
            if (!all[i]->input()) continue;
            if (!all[i]->parse(args[next++], error)) {
                *error = "argument " + std::to_string(i + 1) + ": " + *error;
                return false;
            }
            // Keeps the operation from being told of more room than the buffer has. The position
            // is 1-based: "size2" refers to all[1]. An invalid position gives capacity 0, which
            // lets only size 0 through. The check follows parse() because number() reads the
            // parsed value.
            if (all[i]->form().role == Role::Size) {
                const size_t k = std::strtoul(all[i]->form().count.c_str(), nullptr, 10);
                const size_t capacity = k >= 1 && k <= all.size() ? all[k - 1]->capacity() : 0;
                if (all[i]->number() < 0 || static_cast<size_t>(all[i]->number()) > capacity) {
                    *error = "argument " + std::to_string(i + 1) + ": a size of at most " + std::to_string(capacity);
                    return false;
                }
            }
        }
        return true;
    }

    // A trial of take() on throwaway slots, with no agent involved. An empty text means the
    // arguments fit; the returned bool can be ignored because each failure sets a reason.
    static std::string check(const std::string& roles, const std::vector<std::string>& args) {
        Slots slots = makeSlots(roles, 0);
        std::string error;
        take(bases(slots), args, &error);
        return error;
    }

    // Builds the slots, parses the inputs, runs the operation and prints its outputs. When the
    // arguments do not fit it returns with the reason before the agent is reached. The slots live
    // until the return, so memory of a "mem" argument is released only after printing.
    static Outcome call(tvhalAgent& agent, const std::string& roles, const std::vector<std::string>& args,
                        uint8_t fill) {
        Outcome outcome;
        Slots slots = makeSlots(roles, fill);
        std::vector<SlotBase*> all = bases(slots);
        if (!take(all, args, &outcome.error)) return outcome;
        Numbers numbers;
        if constexpr (std::is_void<R>::value) {
            // Works on the tuple and not on the base pointers, because get() returns each
            // parameter's exact type P.
            std::apply([&](auto&... s) { (agent.*Member)(s->get()...); }, slots);
            outcome.result = "void";
        } else {
            R value = std::apply([&](auto&... s) { return (agent.*Member)(s->get()...); }, slots);
            outcome.result = resultText(value);
            numbers.result = resultNumber(value);
        }
        // The filler for index 0, which makes positions 1-based for Numbers::term.
        numbers.args.push_back(0);
        // All numbers are collected before the first print, because a count can name a later
        // argument: in "in in in buf:a5 out" argument 4 needs the value that the call stored in
        // argument 5.
        for (SlotBase* slot : all) numbers.args.push_back(slot->number());
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->output()) outcome.outputs.push_back({int(i + 1), all[i]->print(numbers), all[i]->untouched()});
        }
        outcome.ok = true;
        return outcome;
    }

    // Describes the signature from fresh slots without calling anything. Roles "in text in" on
    // (const char*, char*, char*) returning int give "(text, text) -> int arg2:text".
    static std::string shape(const std::string& roles) {
        Slots slots = makeSlots(roles, 0);
        std::vector<SlotBase*> all = bases(slots);
        std::string in, out;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->input()) in += (in.empty() ? "" : ", ") + all[i]->kind();
            if (all[i]->output()) out += " arg" + std::to_string(i + 1) + ":" + all[i]->kind();
        }
        std::string result;
        if constexpr (std::is_void<R>::value) {
            result = "void";
        } else if constexpr (std::is_same<R, const char*>::value) {
            result = "text";
        } else if constexpr (std::is_class<R>::value) {
            result = recordKind<R>();
        } else if constexpr (std::is_same<R, bool>::value) {
            result = "bool";
        } else {
            // Any other arithmetic result is called "int", unsigned ones included.
            result = std::is_enum<R>::value ? "enum" : "int";
        }
        return "(" + in + ") -> " + result + out;
    }

    // One sample for each input, in order, so their number matches what take() expects.
    static std::vector<std::string> samples(const std::string& roles) {
        Slots slots = makeSlots(roles, 0);
        std::vector<std::string> args;
        for (SlotBase* slot : bases(slots)) {
            if (slot->input()) args.push_back(slot->sample());
        }
        return args;
    }
};

template <class M, M Member>
Operation makeOperation(const char* name, const char* roles) {
    using I = Invoker<M, Member>;
    // The lambdas copy this string, since they are stored in the Operation and run long after this
    // function has returned.
    const std::string r = roles;
    return Operation{name, static_cast<int>(I::kParameters), I::shape(r),
                     [r](tvhalAgent& agent, const std::vector<std::string>& args, uint8_t fill) {
                         return I::call(agent, r, args, fill);
                     },
                     [r] { return I::samples(r); },
                     [r](const std::vector<std::string>& args) { return I::check(r, args); }};
}

// The member is passed twice, once for its type and once as a compile-time value, so each
// operation gets an Invoker of its own.
#define CALL_OP(name, member, roles) makeOperation<decltype(member), member>(name, roles)
// The cast selects one overload by its result and parameter list; without it the name of an
// overloaded member would be ambiguous.
#define CALL_OVERLOAD(name, result, params, roles) \
    CALL_OP(#name, static_cast<result(tvhalAgent::*) params>(&tvhalAgent::name), roles)

// Turns one row of the forwards table into a list element, hence the comma at its end; the columns
// it does not use are ignored. Seven roles are given for rows of any length, and parseRoles cuts
// them to the real count.
#define CALL_ROW(traceForm, argumentCheck, kind, name, serverName, nargs, types) \
    CALL_OVERLOAD(name, ::tvhal_agent::result::kind::Client, (TVHAL_AGENT_PARAMS(nargs, types)), "in in in in in in in"),
#define CALL_TRANSACT_ROW(traces, status, command, name, nargs, types) \
    CALL_OVERLOAD(name, int, (TVHAL_AGENT_PARAMS(nargs, types)), "in in in in in"),

// Collects the operations and then makes the names of overloads distinct. Each role list has to
// match its member's parameters by position, as the compiler does not check the words: a missing
// or misspelt one silently becomes Default. Two overloads with equally many parameters cannot be
// told apart by count, which is why "getHDRMetadata@own" is named by hand.
std::vector<Operation> build() {
    std::vector<Operation> all = {
            TVHAL_AGENT_FORWARDS(CALL_ROW)
            TVHAL_AGENT_TRANSACT_ROWS(CALL_TRANSACT_ROW)
            // System, environment, property, chip id, wake-up, SPI and key data.
            CALL_OVERLOAD(QVL_HAL_READ_Env, int, (const char*, char*), "in text"),
            CALL_OVERLOAD(QVL_HAL_READ_Env, int, (const char*, char*, size_t), "in text size2"),
            CALL_OVERLOAD(readProp, int, (const char*, char*, char*), "in text in"),
            CALL_OVERLOAD(readProp, int, (const char*, char*, char*, size_t), "in text in size2"),
            CALL_OVERLOAD(QVL_HAL_Get_Chip_ID, int, (uint8_t*), "text"),
            CALL_OVERLOAD(QVL_HAL_Get_Chip_ID, int, (uint8_t*, size_t), "text size1"),
            CALL_OP("QVL_HAL_GetWakeUpIrKey", &tvhalAgent::QVL_HAL_GetWakeUpIrKey, "out"),
            CALL_OP("QVL_HAL_GetWakeUpCondition", &tvhalAgent::QVL_HAL_GetWakeUpCondition, "out"),
            CALL_OVERLOAD(QVL_HAL_SPI_Read, int, (int, uint32_t, uint32_t, uint8_t*), "in in in text"),
            CALL_OVERLOAD(QVL_HAL_SPI_Read, int, (int, uint32_t, uint32_t, uint8_t*, size_t), "in in in text size4"),
            CALL_OP("KeyData_SaveMacAddress", &tvhalAgent::KeyData_SaveMacAddress, "in"),
            CALL_OP("readUKeyData", &tvhalAgent::readUKeyData, "in buf:a3 in"),
            // UART and I2C.
            CALL_OP("QVL_HAL_UART_Read", &tvhalAgent::QVL_HAL_UART_Read, "in buf:ret in"),
            CALL_OP("QVL_HAL_I2C_Write", &tvhalAgent::QVL_HAL_I2C_Write, "in in in in in in"),
            CALL_OP("QVL_HAL_I2C_Read", &tvhalAgent::QVL_HAL_I2C_Read, "in in in in buf:a6 in"),
            // Energy and panel.
            CALL_OP("QVL_HAL_ENERGY_GetPWMParameter", &tvhalAgent::QVL_HAL_ENERGY_GetPWMParameter, "in out out out"),
            CALL_OP("QVL_HAL_PANEL_GetInfo", &tvhalAgent::QVL_HAL_PANEL_GetInfo, "out"),
            CALL_OP("QVL_HAL_PANEL_GetBacklightPWM", &tvhalAgent::QVL_HAL_PANEL_GetBacklightPWM, "in in in out in"),
            CALL_OP("QVL_HAL_PANEL_GetFreerunVfreq", &tvhalAgent::QVL_HAL_PANEL_GetFreerunVfreq, ""),
            CALL_OP("QVL_HAL_PANEL_LocalDimmingGetMicroDimWH", &tvhalAgent::QVL_HAL_PANEL_LocalDimmingGetMicroDimWH, "out out"),
            CALL_OP("QVL_HAL_PANEL_LocalDimmingGetMicroDimData", &tvhalAgent::QVL_HAL_PANEL_LocalDimmingGetMicroDimData, "in in buf:a1*a2"),
            CALL_OP("QVL_HAL_PANEL_DisplayGetMirror", &tvhalAgent::QVL_HAL_PANEL_DisplayGetMirror, "out"),
            // Video axis and VRR.
            CALL_OP("getVideoAxis", &tvhalAgent::getVideoAxis, "out out out out"),
            CALL_OP("getVRRInfo", &tvhalAgent::getVRRInfo, "out"),
            // CI CAM.
            CALL_OP("zhal_cam_get_dev", &tvhalAgent::zhal_cam_get_dev, "in out"),
            CALL_OP("zhal_cam_drvinit", &tvhalAgent::zhal_cam_drvinit, "in"),
            CALL_OP("zhal_cam_is_card_insert", &tvhalAgent::zhal_cam_is_card_insert, "in out"),
            CALL_OP("zhal_cam_hardware_reset", &tvhalAgent::zhal_cam_hardware_reset, "in"),
            CALL_OP("zhal_cam_is_ready", &tvhalAgent::zhal_cam_is_ready, "in out"),
            CALL_OP("zhal_cam_set_bypass", &tvhalAgent::zhal_cam_set_bypass, "in in"),
            CALL_OP("zhal_cam_get_interrupt_mode", &tvhalAgent::zhal_cam_get_interrupt_mode, "out"),
            CALL_OP("zhal_cam_power_on", &tvhalAgent::zhal_cam_power_on, "in"),
            CALL_OP("zhal_cam_power_off", &tvhalAgent::zhal_cam_power_off, "in"),
            CALL_OP("zhal_cam_read_attribute", &tvhalAgent::zhal_cam_read_attribute, "in in in buf:a5 out"),
            CALL_OP("zhal_cam_write_attribute", &tvhalAgent::zhal_cam_write_attribute, "in in in in"),
            CALL_OP("zhal_cam_read_io", &tvhalAgent::zhal_cam_read_io, "in in out"),
            CALL_OP("zhal_cam_read_data", &tvhalAgent::zhal_cam_read_data, "in in buf:a4 out"),
            CALL_OP("zhal_cam_write_io", &tvhalAgent::zhal_cam_write_io, "in in in"),
            CALL_OP("zhal_cam_write_data", &tvhalAgent::zhal_cam_write_data, "in in in"),
            // Transact commands with replies, and the audio commands.
            CALL_OP("getSpdInfo", &tvhalAgent::getSpdInfo, "out"),
            CALL_OP("getPvrEncSwitch", &tvhalAgent::getPvrEncSwitch, ""),
            CALL_OP("GetMemcVersion", &tvhalAgent::GetMemcVersion, "text size1"),
            CALL_OP("getVodVideoControl", &tvhalAgent::getVodVideoControl, ""),
            CALL_OP("getMemcDemoMode", &tvhalAgent::getMemcDemoMode, "in"),
            CALL_OP("dispatchAudioCmd", &tvhalAgent::dispatchAudioCmd, "in inout in out inout"),
            // Sources, signal, video and HDMI input.
            CALL_OP("getCurrentSignalInfo", &tvhalAgent::getCurrentSignalInfo, ""),
            CALL_OP("getCurrentSourceInputLock", &tvhalAgent::getCurrentSourceInputLock, ""),
            CALL_OP("getColorSysterm", &tvhalAgent::getColorSysterm, "out"),
            CALL_OP("getCVBSLockStatus", &tvhalAgent::getCVBSLockStatus, "out"),
            CALL_OP("getSignalInfo", &tvhalAgent::getSignalInfo, "out"),
            CALL_OP("getVideoSurfaceRect", &tvhalAgent::getVideoSurfaceRect, ""),
            CALL_OP("getVideoCrop", &tvhalAgent::getVideoCrop, "out out out out"),
            CALL_OP("getPanelResolution", &tvhalAgent::getPanelResolution, "out out"),
            CALL_OP("qvlGetPreSignalInfo", &tvhalAgent::qvlGetPreSignalInfo, "out"),
            CALL_OP("qvlgetLatencyMode", &tvhalAgent::qvlgetLatencyMode, "out"),
            CALL_OP("getInputTiming", &tvhalAgent::getInputTiming, "out"),
            CALL_OP("getMatrixData", &tvhalAgent::getMatrixData, "in in in out out out"),
            CALL_OP("getEdidData", &tvhalAgent::getEdidData, "in in buf:a4 out"),
            CALL_OP("getGrayLevel", &tvhalAgent::getGrayLevel, "in in buf:a1*a2"),
            CALL_OP("getFeatureSupport", &tvhalAgent::getFeatureSupport, "in out"),
            CALL_OP("UpdataEdidDataWithPort", &tvhalAgent::UpdataEdidDataWithPort, "in in"),
            // Picture quality and gamma.
            CALL_OP("getHistogram", &tvhalAgent::getHistogram, "out"),
            CALL_OP("cpq_GetColorMtxData", &tvhalAgent::cpq_GetColorMtxData, "out"),
            CALL_OP("cpq_GetCurPQParams", &tvhalAgent::cpq_GetCurPQParams, ""),
            CALL_OP("getSourceHDRType", &tvhalAgent::getSourceHDRType, ""),
            CALL_OVERLOAD(getHDRMetadata, int, (hdr_metadata_info_t_hidl*), "out"),
            CALL_OP("getHDRMetadata@own",
                    static_cast<int (tvhalAgent::*)(hdr_metadata_info_s*)>(&tvhalAgent::getHDRMetadata), "out"),
            CALL_OP("cpq_GetPQVersion", &tvhalAgent::cpq_GetPQVersion, "out out"),
            CALL_OP("cpq_Zhal_GetPQVersion", &tvhalAgent::cpq_Zhal_GetPQVersion, "text size1"),
            CALL_OP("getCurrentSourceInputInfo", &tvhalAgent::getCurrentSourceInputInfo, ""),
            CALL_OP("getVideoHistParam", &tvhalAgent::getVideoHistParam, "out"),
            CALL_OP("getVideoResolutionToFmt", &tvhalAgent::getVideoResolutionToFmt, ""),
            CALL_OP("Cpq_GetGamma", &tvhalAgent::Cpq_GetGamma, "in in buf:256"),
            CALL_OP("cpq_SetColorMtxData", &tvhalAgent::cpq_SetColorMtxData, "in"),
            CALL_OP("cpq_SetCustom_Value", &tvhalAgent::cpq_SetCustom_Value, "in"),
            CALL_OP("cpq_SetHDRTMLut", &tvhalAgent::cpq_SetHDRTMLut, "in"),
            CALL_OP("set3dLutTableData", &tvhalAgent::set3dLutTableData, "in"),
            // Tuner.
            CALL_OP("getAtvSignalStatus", &tvhalAgent::getAtvSignalStatus, "out out"),
            CALL_OP("getAtvPara", &tvhalAgent::getAtvPara, "out"),
            CALL_OP("getAtvSound", &tvhalAgent::getAtvSound, "out"),
            CALL_OP("getAtvLockStatus", &tvhalAgent::getAtvLockStatus, "out"),
            CALL_OP("getAtvTuneStatus", &tvhalAgent::getAtvTuneStatus, "out"),
            // Sysfs, GPIO direction and screen capture.
            CALL_OVERLOAD(tvReadSysfs, int, (const char*, char*), "in text"),
            CALL_OVERLOAD(tvReadSysfs, int, (const char*, char*, size_t), "in text size2"),
            CALL_OP("getSysNode", &tvhalAgent::getSysNode, "in"),
            CALL_OP("gPIOSetDir", &tvhalAgent::gPIOSetDir, "in in"),
            CALL_OP("startScreenCap", &tvhalAgent::startScreenCap, "in in in in in in in mem out"),
    };
    // A further form of an overloaded name is called by the name, "@" and its argument count.
    std::map<std::string, int> fewest;
    // A pass of its own, because the shortest form of a name must be known before any is renamed,
    // wherever it stands in the list.
    for (const Operation& op : all) {
        auto it = fewest.find(op.name);
        if (it == fewest.end() || op.parameters < it->second) fewest[op.name] = op.parameters;
    }
    for (Operation& op : all) {
        // With forms of 3 and 4 parameters, readProp keeps its name for the first and becomes
        // "readProp@4" for the second. The lookup uses the name before the suffix is added.
        if (op.parameters != fewest[op.name]) op.name += "@" + std::to_string(op.parameters);
    }
    return all;
}

}  // namespace

// Built on the first call, once even with several threads, and constant afterwards, so references
// and pointers into the table stay valid.
const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = build();
    return all;
}

// Matches the full name, including any "@" suffix; null when there is none. The pointer refers
// into the shared table and must not be freed.
const Operation* find(const std::string& name) {
    for (const Operation& op : operations()) {
        if (op.name == name) return &op;
    }
    return nullptr;
}

// The result on the first line, then one line for each output, such as "arg2=..." with its 1-based
// position. Neither the error nor the untouched flag appears, so a caller has to look at those in
// the Outcome itself.
std::string format(const Outcome& outcome) {
    std::string text = outcome.result + "\n";
    for (const Output& output : outcome.outputs) {
        text += "arg" + std::to_string(output.position) + "=" + output.text + "\n";
    }
    return text;
}

}  // namespace tvhal_agent_call
