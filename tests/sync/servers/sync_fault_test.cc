// Network and server faults in the middle of a sync: each gives a clear
// message without the password, nothing is lost or doubled, and the next
// sync completes. The faults are laid over the exchanges with a real
// Radicale.
#include <gtest/gtest.h>

#include "calendar/calendar.h"
#include "sync/servers/sync_fixture.h"

namespace {

struct FaultCase {
  const char* name;
  std::function<void(ScriptedTransport&)> spoil;
  const char* message;  // part of the error shown ("" when the run may succeed)
};

FaultSpec status(long code) { return FaultSpec{Fault::status, code}; }

const FaultCase kFaults[] = {
    {"Unauthorized", [](ScriptedTransport& t) { t.failAt(1, status(401)); }, "Anmeldung"},
    {"Forbidden", [](ScriptedTransport& t) { t.failMethod("PUT", status(403)); }, "verweigert"},
    {"ReportNotFound", [](ScriptedTransport& t) { t.failMethod("REPORT", status(404)); }, "nicht gefunden"},
    {"PutPrecondition", [](ScriptedTransport& t) { t.failMethod("PUT", status(412)); }, ""},
    {"PutServerError", [](ScriptedTransport& t) { t.failMethod("PUT", status(500)); }, "Fehler auf dem Server"},
    {"Unavailable", [](ScriptedTransport& t) { t.failAt(3, status(503)); }, "Fehler auf dem Server"},
    {"ReportTimeout", [](ScriptedTransport& t) { t.failMethod("REPORT", FaultSpec{Fault::timeout}); }, "antwortet nicht"},
    {"MalformedXml", [](ScriptedTransport& t) { t.failAt(2, FaultSpec{Fault::malformedXml}); }, "XML"},
    // A spoilt multiget is asked for again in halves: nothing is lost.
    {"MalformedMultiget", [](ScriptedTransport& t) { t.failAt(3, FaultSpec{Fault::malformedXml}); }, ""},
    // The collections' tokens unreadable: every collection is asked.
    {"MalformedTokens", [](ScriptedTransport& t) { t.failAt(1, FaultSpec{Fault::malformedXml}); }, ""},
    {"HugeAnswer", [](ScriptedTransport& t) { t.failMethod("REPORT", FaultSpec{Fault::hugeBody}); }, "zu gro"},
    {"PutAnswerLost", [](ScriptedTransport& t) { t.failMethod("PUT", FaultSpec{Fault::goneAfterWork}); }, "brach ab"},
    {"DeleteAnswerLost", [](ScriptedTransport& t) { t.failMethod("DELETE", FaultSpec{Fault::goneAfterWork}); }, ""},
    {"ServerGoneHalfway", [](ScriptedTransport& t) { t.failFrom(6, FaultSpec{Fault::timeout}); }, "antwortet nicht"},
};


class SyncFaults : public SyncFixture {};

TEST_P(SyncFaults, EachFaultEndsCleanlyAndTheNextSyncCompletes) {
  for (const FaultCase& c : kFaults) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(startSmall());
    ASSERT_NO_FATAL_FAILURE(changeBothSides(Calendar::todayDayNumber() + 320));
    const SyncReport spoilt = syncInProcess(c.spoil);
    std::string errors;
    for (const std::string& e : spoilt.errors) errors += e + "\n";
    if (*c.message) {
      EXPECT_FALSE(spoilt.completed);
      EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
    EXPECT_EQ(errors.find(kTestPassword), std::string::npos);
    expectSettled();
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Servers, SyncFaults, ::testing::Values(ServerKind::radicale),
                         [](const auto& info) { return std::string(serverName(info.param)); });

}  // namespace
