#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "common/scripted_prompts.h"
#include "store/appointment_store.h"
#include "support/temp_dir.h"

// Two programs caching index pages of one store would write stale pages over
// each other's; a store open in one process is refused in another.
TEST(StoreLock, ASecondProcessIsRefusedWhileTheStoreIsOpen) {
  TempDir dir;
  ScriptedPrompts recorder;
  ScopedPrompts scope(recorder);
  auto store = AppointmentStore::open(dir.path());
  ASSERT_NE(store, nullptr);

  auto openInChild = [&] {
    pid_t child = ::fork();
    if (child == 0) {
      ScriptedPrompts childRecorder;
      ScopedPrompts childScope(childRecorder);
      auto other = AppointmentStore::open(dir.path());
      const bool refusedWithMessage =
          other == nullptr && childRecorder.shown().size() == 1 &&
          childRecorder.shown()[0].text.rfind(
              "Die Termindatei wird gerade von einem anderen Programm benutzt! (", 0) == 0;
      ::_exit(other ? 1 : refusedWithMessage ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(openInChild(), 0);
  store->closeStore(false);
  store.reset();
  EXPECT_EQ(openInChild(), 1);  // opens once the first has let go
}
