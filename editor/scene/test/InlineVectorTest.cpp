/*
 * Checks InlineVector<std::uint32_t, 4> against std::vector: each case applies the same operations
 * to both and demands equal contents and a capacity no smaller than the size. Further tests cover
 * copy, move, assignment and self-assignment at sizes below, at and past the inline room of four,
 * and comparison with other sequences and bounds-checked access.
 */
#include <gtest/gtest.h>
#include <scene/InlineVector.h>
#include <vector>

namespace {

using Small = InlineVector<std::uint32_t, 4>;

// Every case is run on an InlineVector and a std::vector alike; the two must agree.
struct Case {
    const char* name;
    void (*apply)(Small&);
    void (*reference)(std::vector<std::uint32_t>&);
};

// Appends n values so that v[i] is 10 + i. It is a template so the same call fills both the
// InlineVector and the reference vector.
template <typename V> void fill(V& v, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i)
        v.push_back(10 + i);
}

} // namespace

TEST(InlineVectorTest, BehavesAsAVectorInsideAndBeyondItsInlineRoom) {
// BOTH writes one statement list twice, as a lambda over Small and as one over std::vector,
// filling both function pointers of a Case. Only captureless lambdas convert to those pointers, so
// a case may use nothing but v and globals.
#define BOTH(...) [](Small& v) { __VA_ARGS__; }, [](std::vector<std::uint32_t>& v) { __VA_ARGS__; }
    // The cases that read v while changing it (own tail, own range, own element) test that the
    // source is read before it moves: fill(v, 4) gives 10..13, then push_back(v[0]) must append 10
    // as a fifth element past the inline room, and push_back(v[4]) appends 10 again.
    const Case cases[] = {
        {"push within", BOTH(fill(v, 3))},
        {"push past the inline room", BOTH(fill(v, 9))},
        {"assign a count", BOTH(v.assign(6, 7u))},
        {"assign a range then shrink",
         BOTH(std::uint32_t w[] = {1, 2, 3, 4, 5}; v.assign(w, w + 5); v.resize(2))},
        {"assign own tail within", BOTH(fill(v, 4); v.assign(v.begin() + 1, v.end()))},
        {"assign own tail on the heap", BOTH(fill(v, 8); v.assign(v.begin() + 3, v.end()))},
        {"insert own range in the middle", BOTH(fill(v, 3); v.insert(v.begin() + 1, v.begin(), v.end()))},
        {"insert a list at the end", BOTH(fill(v, 3); v.insert(v.end(), {1, 2, 3}))},
        {"erase from the heap", BOTH(fill(v, 7); v.erase(v.begin() + 1, v.begin() + 5))},
        {"grow by resize then clear and refill", BOTH(v.resize(12, 3u); v.clear(); fill(v, 2))},
        {"push an own element while growing", BOTH(fill(v, 4); v.push_back(v[0]); v.push_back(v[4]))},
    };
#undef BOTH
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Small v;
        std::vector<std::uint32_t> r;
        c.apply(v);
        c.reference(r);
        EXPECT_EQ(v, r);
        EXPECT_GE(v.capacity(), v.size());
    }
}

TEST(InlineVectorTest, CopiesAndMovesKeepTheValuesAndLeaveTheSourceUsable) {
    // 0 and 2 fit inline, 4 fills the inline room exactly, 5 and 20 need heap storage.
    for (std::uint32_t n : {0u, 2u, 4u, 5u, 20u}) {
        SCOPED_TRACE(n);
        Small source;
        fill(source, n);
        const std::vector<std::uint32_t> expected(source.begin(), source.end());

        Small copy(source);
        EXPECT_EQ(copy, expected);
        // Growing the copy must not touch the source, so the copy cannot share the source's
        // storage.
        copy.push_back(1); // the copy owns its storage
        EXPECT_EQ(source, expected);

        Small moved(std::move(source));
        EXPECT_EQ(moved, expected);
        // After a move the source must be empty yet still accept pushes, as the next two lines
        // check.
        EXPECT_TRUE(source.empty());
        fill(source, 6);
        EXPECT_EQ(source.size(), 6u);

        Small assigned = {1, 2, 3, 4, 5, 6};
        assigned = std::move(moved);
        EXPECT_EQ(assigned, expected);
        assigned = copy;
        EXPECT_EQ(assigned, copy);
        const Small& same = assigned;
        assigned = same; // self-assignment keeps the values
        EXPECT_EQ(assigned, copy);
    }
}

TEST(InlineVectorTest, ComparesWithOtherSequences) {
    const Small v = {1, 2, 3};
    EXPECT_TRUE(v == (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_FALSE(v == (std::vector<std::uint32_t>{1, 2}));
    EXPECT_FALSE(v == (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_TRUE((std::vector<std::uint32_t>{1, 2, 3}) == v);
    EXPECT_TRUE(v != (Small{1, 2, 3, 4, 5}));
    // v holds three elements, so index 3 is one past the end.
    EXPECT_THROW(v.at(3), std::out_of_range);
}
