/*
 * Takes pairs of signed-in clients through a friendship: request, answer, presence and removal.
 * One client acts, then until() polls both, since a change on one side reaches the other only
 * through the server. The tests read the friends list and the open requests of both clients
 * instead of listening for events. The next step is taken only once the wanted state shows.
 */
#include "client_support.h"

using online::Friends;
using online::OnlineClient;

namespace {

class ClientFriends : public client_test::ClientSuite {
protected:
    // A contact missing from the list counts as offline, so waiting for offline alone does not
    // prove that the friend is still listed.
    static Friends::Presence presenceOf(OnlineClient& c, const std::string& jid) {
        const Friends::Friend* f = c.friends().find(jid);
        return f ? f->presence : Friends::Presence::offline;
    }
    // True only when the contact is listed and no answer is outstanding; a request just sent is
    // listed too, but with awaitingAnswer set.
    static bool mutual(OnlineClient& c, const std::string& jid) {
        const Friends::Friend* f = c.friends().find(jid);
        return f && !f->awaitingAnswer;
    }
};

TEST_F(ClientFriends, ARequestAcceptedMakesFriendsWhoSeeEachOthersPresence) {
    auto alice = signedIn("alice");
    auto bob = signedIn("bob");
    alice->friends().add(bob->jid());
    ASSERT_TRUE(until({alice.get(), bob.get()}, [&] {
        return !bob->friends().requests().empty() && alice->friends().find(bob->jid());
    }));
    EXPECT_EQ(bob->friends().requests().front(), alice->jid());
    EXPECT_TRUE(alice->friends().find(bob->jid())->awaitingAnswer);

    bob->friends().accept(alice->jid());
    ASSERT_TRUE(until({alice.get(), bob.get()}, [&] {
        // The two lists and the two presences arrive separately, so the wait covers both
        // directions before anything is checked.
        return mutual(*alice, bob->jid()) && mutual(*bob, alice->jid()) &&
               presenceOf(*alice, bob->jid()) == Friends::Presence::online &&
               presenceOf(*bob, alice->jid()) == Friends::Presence::online;
    }));
    EXPECT_TRUE(bob->friends().requests().empty());

    bob->friends().setInMatch(true);
    EXPECT_TRUE(until({alice.get(), bob.get()}, [&] {
        return presenceOf(*alice, bob->jid()) == Friends::Presence::inMatch;
    }));
    bob->signOut();
    EXPECT_TRUE(until({alice.get(), bob.get()}, [&] {
        return presenceOf(*alice, bob->jid()) == Friends::Presence::offline;
    }));
}

TEST_F(ClientFriends, ADeclinedRequestLeavesNoFriendAndARemovedFriendGoes) {
    auto carol = signedIn("carol");
    auto dave = signedIn("dave");
    // Each step waits for both sides to have seen the last one, as players would.
    const auto asked = [&] {
        // Holds once the request shows at dave and carol's own list has the entry; declining
        // earlier could let the later check for a missing entry pass before it ever appeared.
        return !dave->friends().requests().empty() && carol->friends().find(dave->jid());
    };
    carol->friends().add(dave->jid());
    ASSERT_TRUE(until({carol.get(), dave.get()}, asked));
    dave->friends().decline(carol->jid());
    EXPECT_TRUE(until({carol.get(), dave.get()},
                      [&] { return carol->friends().find(dave->jid()) == nullptr; }));
    EXPECT_TRUE(dave->friends().requests().empty());

    // The same request is made again after the decline, which shows that a refusal does not stand
    // in the way of a later friendship.
    carol->friends().add(dave->jid());
    ASSERT_TRUE(until({carol.get(), dave.get()}, asked));
    dave->friends().accept(carol->jid());
    ASSERT_TRUE(until({carol.get(), dave.get()},
                      [&] { return mutual(*carol, dave->jid()) && mutual(*dave, carol->jid()); }));
    carol->friends().remove(dave->jid());
    EXPECT_TRUE(until({carol.get(), dave.get()}, [&] {
        // Carol's entry must be gone, while dave's may be gone or merely waiting for an answer:
        // !mutual() accepts both.
        return !carol->friends().find(dave->jid()) && !mutual(*dave, carol->jid());
    }));
}

}  // namespace
