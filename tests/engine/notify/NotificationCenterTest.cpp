// Named notifications: who is called, in which order, and changes made from inside
// a post.
#include <gtest/gtest.h>

#include "engine/notify/NotificationCenter.h"
#include "engine/scene/Node.h"
#include "tests/support/EngineFixture.h"

using namespace eng;

namespace {

// The center is one shared instance, so observers left behind by one case would still be called by
// the next post of that name.
NotificationCenter& center() {
    return NotificationCenter::getInstance();
}

// Only the addresses serve as targets; the values are never read. At namespace scope they can also
// be named in the lambdas of the case table, which capture nothing.
int a, b, c;   // observer targets

}  // namespace

using Notifications = EngineTest;

TEST_F(Notifications, PostCallsTheObserversOfThatNameInOrderOfAdding) {
    std::vector<std::string> log;
    RefPtr<Node> payload = Node::create();
    Ref* seen = nullptr;
    center().addObserver(&b, "REVIVE", [&](Ref* o) {
        log.push_back("b");
        seen = o;
    });
    center().addObserver(&a, "REVIVE", [&](Ref*) { log.push_back("a"); });
    center().addObserver(&c, "VIDEO_DONE", [&](Ref*) { log.push_back("c"); });
    // A target has one callback per name, so this takes the place of the earlier one: the count
    // stays at 2 and "a" is never logged.
    center().addObserver(&a, "REVIVE", [&](Ref*) { log.push_back("a again"); });   // replaces a's
    EXPECT_EQ(center().observerCount("REVIVE"), 2u);

    center().post("REVIVE", payload.get());
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a again"}));
    EXPECT_EQ(seen, payload.get());
    center().post("NOBODY");

    log.clear();
    center().removeObserver(&b, "REVIVE");
    center().removeObserver(&b, "REVIVE");   // twice: nothing happens
    center().post("REVIVE");
    EXPECT_EQ(log, (std::vector<std::string>{"a again"}));
}

// A removal counts at once, so an observer whose turn has not come is skipped. An observer added
// during a post waits for the next one, as "new" in the last case shows.
TEST_F(Notifications, ChangesDuringAPostApplyToTheRestOfIt) {
    struct Case {
        const char* what;
        std::function<void(std::vector<std::string>&)> firstDoes;
        std::vector<std::string> firstPost, secondPost;
    };
    const Case cases[] = {
        {"removes a later observer", [](auto&) { center().removeObserver(&b, "N"); }, {"a", "c"}, {"a", "c"}},
        {"removes itself", [](auto&) { center().removeObserver(&a, "N"); }, {"a", "b", "c"}, {"b", "c"}},
        {"removes everything of a target", [](auto&) { center().removeAllObservers(&c); }, {"a", "b"}, {"a", "b"}},
        {"adds an observer", [](auto& log) {
             center().addObserver(&log, "N", [&log](Ref*) { log.push_back("new"); });
         }, {"a", "b", "c"}, {"a", "b", "c", "new"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<std::string> log;
        bool done = false;
        center().addObserver(&a, "N", [&](Ref*) {
            log.push_back("a");
            // The change is made in the first post only; the second post shows what it left
            // behind.
            if (!done) {
                done = true;
                k.firstDoes(log);
            }
        });
        center().addObserver(&b, "N", [&](Ref*) { log.push_back("b"); });
        center().addObserver(&c, "N", [&](Ref*) { log.push_back("c"); });
        center().post("N");
        EXPECT_EQ(log, k.firstPost);
        log.clear();
        center().post("N");
        EXPECT_EQ(log, k.secondPost);
        // Must happen before `log` goes out of scope: the callbacks refer to it, and the last case
        // even uses its address as a target.
        center().clear();
    }
}

TEST_F(Notifications, TheObjectStaysAliveThroughThePostAndNodesTakeTheirObserversAlong) {
    Node* node = Node::create();
    // Our own share beside the one the pool drops at the next step, which leaves a count of
    // exactly 1.
    node->retain();
    step();   // only our share is left
    int calls = 0;
    // Gives up that last share in the middle of the post. The second observer still sees a count
    // of 1, the share the post itself holds; after the post `node` must not be used.
    center().addObserver(&a, "N", [&](Ref* o) { o->release(); });   // drops the last share
    center().addObserver(&b, "N", [&](Ref* o) {
        ++calls;
        EXPECT_EQ(static_cast<Node*>(o)->getReferenceCount(), 1u);   // held by the post
    });
    center().post("N", node);
    EXPECT_EQ(calls, 1);

    Node* observer = Node::create();
    center().addObserver(observer, "M", [](Ref*) {});
    step();   // the pool releases the node: destroyed
    EXPECT_EQ(center().observerCount("M"), 0u);
}
