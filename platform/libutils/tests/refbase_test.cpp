// Strong and weak reference lifetimes: destroyed exactly once, promote after the end fails,
// counts stay right under concurrent use.
#include <utils/RefBase.h>
#include <utils/StrongPointer.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using android::RefBase;
using android::sp;
using android::wp;

// Checks reference counting by counting lifecycle callbacks and destructor runs in a struct that
// outlives the tracked objects. Tracked reports each event to its Counters, and the tests create,
// copy, move, promote and drop references, then compare the totals. The counters are atomic
// because some tests drop references from several threads. Further cases cover objects reached
// through two interfaces, objects kept alive by weak references, and the lighter base without weak
// references.
struct Counters {
    std::atomic<int> firstRefs{0};
    std::atomic<int> lastStrongRefs{0};
    std::atomic<int> lastWeakRefs{0};
    std::atomic<int> destroyed{0};
};

class Tracked : public virtual RefBase {
public:
    explicit Tracked(Counters* counters, bool weakLifetime = false) : mCounters(counters) {
        // Set in the constructor, before any reference exists, so the whole life of the object
        // follows the weak rule.
        if (weakLifetime) extendObjectLifetime(OBJECT_LIFETIME_WEAK);
    }
    ~Tracked() override { mCounters->destroyed++; }
    int value = 7;

protected:
    void onFirstRef() override { mCounters->firstRefs++; }
    void onLastStrongRef(const void*) override { mCounters->lastStrongRefs++; }
    void onLastWeakRef(const void*) override { mCounters->lastWeakRefs++; }

private:
    // Not owned; the Counters must outlive the object, whose destructor still writes to it.
    Counters* mCounters;
};

// A second interface beside the virtual RefBase base, as binder interfaces are built.
class Other : public virtual RefBase {
public:
    virtual int other() const { return 3; }
};
// Both parents inherit RefBase virtually, so the object has a single RefBase and one set of counts
// whichever interface refers to it.
class Both : public Tracked, public Other {
public:
    using Tracked::Tracked;
};

TEST(RefBase, LastStrongReferenceDestroysOnce) {
    Counters counters;
    {
        sp<Tracked> a = sp<Tracked>::make(&counters);
        // make() already took the first strong reference, so onFirstRef() has run by now.
        EXPECT_EQ(counters.firstRefs, 1);
        EXPECT_EQ(a->getStrongCount(), 1);
        sp<Tracked> b = a;
        sp<Tracked> c = std::move(b);
        EXPECT_EQ(b, nullptr);
        // Moving b into c handed over its reference, which leaves a and c.
        EXPECT_EQ(a->getStrongCount(), 2);
        c.clear();
        EXPECT_EQ(counters.destroyed, 0);
        EXPECT_EQ(counters.lastStrongRefs, 0);
    }
    EXPECT_EQ(counters.firstRefs, 1);
    EXPECT_EQ(counters.lastStrongRefs, 1);
    EXPECT_EQ(counters.destroyed, 1);
}

TEST(RefBase, PromoteSucceedsWhileAliveAndFailsAfter) {
    Counters counters;
    sp<Tracked> strong = sp<Tracked>::make(&counters);
    wp<Tracked> weak = strong;
    wp<Tracked> weakCopy = weak;
    {
        sp<Tracked> promoted = weak.promote();
        ASSERT_NE(promoted, nullptr);
        EXPECT_EQ(promoted->value, 7);
        // The original and the promoted reference; the weak ones do not add to the strong count.
        EXPECT_EQ(strong->getStrongCount(), 2);
    }
    strong.clear();
    // The two weak references are still out, yet they do not keep the object alive under the
    // default lifetime.
    EXPECT_EQ(counters.destroyed, 1);
    EXPECT_EQ(counters.lastStrongRefs, 1);
    EXPECT_EQ(weak.promote(), nullptr);
    EXPECT_EQ(weakCopy.promote(), nullptr);
    EXPECT_EQ(counters.destroyed, 1);
}

TEST(RefBase, ConversionsKeepOneObjectAcrossInterfaces) {
    Counters counters;
    {
        sp<Both> both = sp<Both>::make(&counters);
        sp<Other> other = both;
        sp<Tracked> tracked = both;
        wp<Other> weakOther = both;
        // Counts both, other and tracked; weakOther adds nothing.
        EXPECT_EQ(both->getStrongCount(), 3);
        // The temporary sp from promote() lives until the end of the full expression, so the call
        // runs on a held object.
        EXPECT_EQ(weakOther.promote()->other(), 3);
        EXPECT_TRUE(weakOther == other);
        // From here only the Other reference holds the object, so its release at the end of the
        // block must destroy the whole Both.
        both.clear();
        tracked.clear();
        EXPECT_EQ(counters.destroyed, 0);
    }
    EXPECT_EQ(counters.destroyed, 1);
    EXPECT_EQ(counters.lastStrongRefs, 1);
}

TEST(RefBase, ConcurrentIncAndDecDestroyOnceAtTheEnd) {
    Counters counters;
    sp<Tracked> root = sp<Tracked>::make(&counters);
    wp<Tracked> weak = root;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&root, &weak] {
            for (int i = 0; i < 5000; ++i) {
                sp<Tracked> copy = root;
                sp<Tracked> promoted = weak.promote();
                // Promotion cannot fail here, because root keeps a strong reference until the
                // threads have been joined.
                ASSERT_NE(promoted, nullptr);
                wp<Tracked> moreWeak = copy;
            }
        });
    }
    for (auto& t : threads) t.join();
    // With the workers joined, their copies and promoted references are gone, and only root's
    // remains.
    EXPECT_EQ(root->getStrongCount(), 1);
    EXPECT_EQ(counters.destroyed, 0);
    root.clear();
    EXPECT_EQ(counters.destroyed, 1);
    EXPECT_EQ(counters.lastStrongRefs, 1);
}

TEST(RefBase, PromoteRacingTheLastReleaseNeverRevivesOrDoubleFrees) {
    Counters counters;
    constexpr int kRounds = 2000;
    std::atomic<int> promotions{0};
    for (int i = 0; i < kRounds; ++i) {
        sp<Tracked> strong = sp<Tracked>::make(&counters);
        wp<Tracked> weak = strong;
        // Captures by reference are valid because the thread is joined before weak leaves scope at
        // the end of the round.
        std::thread promoter([&weak, &promotions] {
            // Either order is acceptable: the promotion may fail, or it may win and become the
            // last owner, so that the object dies on this thread. The number of promotions is
            // therefore not checked.
            if (sp<Tracked> got = weak.promote()) {
                EXPECT_EQ(got->value, 7);
                promotions++;
            }
        });
        strong.clear();
        promoter.join();
        // After the join no strong reference is left, whichever thread released last.
        EXPECT_EQ(weak.promote(), nullptr);
    }
    // One object per round, so each total must equal the rounds: a smaller one means a leak, a
    // larger one a double release.
    EXPECT_EQ(counters.destroyed, kRounds);
    EXPECT_EQ(counters.lastStrongRefs, kRounds);
    EXPECT_EQ(counters.firstRefs, kRounds);
}

TEST(RefBase, WeakLifetimeKeepsTheObjectUntilTheLastWeakReference) {
    Counters counters;
    wp<Tracked> weak;
    {
        sp<Tracked> strong = sp<Tracked>::make(&counters, true);
        weak = strong;
    }
    // Leaving the block dropped the only strong reference, but weak still holds the object because
    // of its weak lifetime.
    EXPECT_EQ(counters.lastStrongRefs, 1);
    EXPECT_EQ(counters.destroyed, 0);
    // Revival through promote is refused by default once the strong count reached zero ...
    EXPECT_EQ(weak.promote(), nullptr);
    // ... but the object is still there, and a plain strong reference may take it again.
    {
        // unsafe_get() gives a raw pointer without a check; it is usable here only because the
        // weak lifetime kept the object.
        sp<Tracked> again = weak.unsafe_get();
        EXPECT_EQ(again->value, 7);
    }
    // The strong count went from 0 to 1 and back, so the callback ran a second time.
    EXPECT_EQ(counters.lastStrongRefs, 2);
    EXPECT_EQ(counters.destroyed, 0);
    // Dropping the last weak reference ends the object under this lifetime.
    weak.clear();
    EXPECT_EQ(counters.lastWeakRefs, 1);
    EXPECT_EQ(counters.destroyed, 1);
}

TEST(RefBase, ObjectNeverStronglyReferencedMayBePromotedOrDeletedWithWeakRefsOut) {
    Counters counters;
    auto* plain = new Tracked(&counters);
    wp<Tracked> weak = plain;
    // A weak reference alone leaves the strong count at 0.
    EXPECT_EQ(plain->getStrongCount(), 0);
    delete plain;  // its owner deletes it; the weak reference outlives it without a leak
    EXPECT_EQ(counters.destroyed, 1);
    weak.clear();

    auto* fresh = new Tracked(&counters);
    wp<Tracked> weakFresh = fresh;
    // Unlike an object that has lost its last strong reference, one that never had any can still
    // be promoted.
    sp<Tracked> promoted = weakFresh.promote();
    ASSERT_EQ(promoted.get(), fresh);
    // Only fresh contributes; plain was deleted without ever being strongly referenced.
    EXPECT_EQ(counters.firstRefs, 1);
    promoted.clear();
    // One for plain and one for fresh.
    EXPECT_EQ(counters.destroyed, 2);
    EXPECT_EQ(weakFresh.promote(), nullptr);
}

// Passing Light as the template argument tells the base the full type to delete, so no virtual
// destructor is needed.
class Light : public android::LightRefBase<Light> {
public:
    explicit Light(int* destroyed) : mDestroyed(destroyed) {}
    ~Light() { ++*mDestroyed; }

private:
    // Points to a counter outside the object, so the test can still read it after destruction.
    int* mDestroyed;
};

TEST(LightRefBase, LastReferenceDestroysOnce) {
    int destroyed = 0;
    sp<Light> a = sp<Light>::make(&destroyed);
    sp<Light> b = a;
    EXPECT_EQ(a->getStrongCount(), 2);
    a.clear();
    EXPECT_EQ(destroyed, 0);
    // Assigning nullptr goes through clear(), so this drops the last reference.
    b = nullptr;
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
