// LumoRask store engine (see lumo_engine.h).
#include "lumo_engine.h"

namespace {

class LumoEngine : public StoreEngine {
 public:
  const char* name() const override { return "lumo"; }
  bool create(const std::string&) override { return missing(); }
  bool open(const std::string&) override { return missing(); }
  bool close() override { return true; }
  bool addChecked(std::size_t, std::size_t) override { return missing(); }
  bool addUnchecked(std::size_t, std::size_t) override { return missing(); }
  long listByDate(std::int32_t, std::int32_t) override { return missing(), -1; }
  long listByArea(std::int16_t, std::int32_t, std::int32_t) override { return missing(), -1; }
  long listByDepartment(std::int16_t, std::int32_t, std::int32_t) override {
    return missing(), -1;
  }
  long searchText(const std::string&) override { return missing(), -1; }
  bool rebuildIndexes() override { return missing(); }
  bool deleteEveryTenth() override { return missing(); }
  bool pack() override { return missing(); }
  long count() override { return -1; }

 private:
  bool missing() {
    setError("the store is not built yet");
    return false;
  }
};

}  // namespace

std::unique_ptr<StoreEngine> makeLumoEngine() { return std::make_unique<LumoEngine>(); }
