// lumo export and import --form ics end to end: the demo store round-trips
// through a file into an empty store with the same master data, the file
// reads in an independent parser (python3-icalendar) with its fields and
// wall-clock times across a change of summer time, and the exit codes and
// standard input and output work as documented.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "store/appointment_store.h"
#include "support/json_reader.h"
#include "support/lumo_run.h"
#include "support/temp_dir.h"

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every line but DTSTAMP, which tells when the file was written.
std::string withoutStamps(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.rfind("DTSTAMP:", 0) != 0) out += line + "\n";
  }
  return out;
}

// A JSON value written out again, members in name order, leaving out the
// members named `skip` at the top level.
std::string canonical(const JsonValue& v, const std::string& skip = "") {
  switch (v.kind) {
    case JsonValue::Kind::null: return "null";
    case JsonValue::Kind::boolean: return v.boolean ? "true" : "false";
    case JsonValue::Kind::number: {
      std::ostringstream out;
      out << v.number;
      return out.str();
    }
    case JsonValue::Kind::string: return "\"" + v.text + "\"";
    case JsonValue::Kind::array: {
      std::string out = "[";
      for (const JsonValue& item : v.items) out += (out.size() > 1 ? "," : "") + canonical(item);
      return out + "]";
    }
    case JsonValue::Kind::object: {
      std::string out = "{";
      for (const auto& [name, member] : v.members) {
        if (name == skip) continue;
        out += (out.size() > 1 ? "," : "") + name + ":" + canonical(member);
      }
      return out + "}";
    }
  }
  return "";
}

// Every appointment of the store with all its fields (date, time, duration,
// area and department with their names, text, rule), in list order, without
// its record number: the second store numbers its records in the order of
// the file.
std::vector<std::string> appointments(const std::string& dir) {
  const LumoRun run = runLumo(dir, "list --all --json");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  JsonValue list;
  std::string error;
  EXPECT_TRUE(readJson(run.out, &list, &error)) << error << run.out;
  EXPECT_EQ(list.kind, JsonValue::Kind::array) << run.out;
  std::vector<std::string> out;
  for (const JsonValue& appointment : list.items) {
    EXPECT_TRUE(appointment.has("record")) << run.out;
    out.push_back(canonical(appointment, "record"));
  }
  return out;
}

class IcalCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The store's wall-clock times are those of this zone.
    setenv("TZ", "Europe/Berlin", 1);
    ASSERT_EQ(std::system(("cp " LUMO_PROGRAM_DIR "G_KAL.GK3 '" + source_.path() + "'").c_str()), 0);
    ASSERT_EQ(std::system(("cp " LUMO_PROGRAM_DIR "G_KAL.GK3 '" + target_.path() + "'").c_str()), 0);
  }
  void TearDown() override { unsetenv("TZ"); }
  void copyMasterData() {
    for (const char* name : {"LUMO.ABT", "LUMO.BER"}) {
      ASSERT_EQ(std::system(("cp '" + source_.path() + name + "' '" + target_.path() + "'").c_str()), 0);
    }
  }
  TempDir source_, target_;
};

TEST_F(IcalCommands, TheDemoStoreRoundTripsIntoAnEmptyStore) {
  ASSERT_EQ(runLumo(source_.path(), "demo").exitCode, 0);
  const std::string file = source_.path() + "alle.ics";
  LumoRun run = runLumo(source_.path(), "export --form ics --all '" + file + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  copyMasterData();
  run = runLumo(target_.path(), "import --form ics '" + file + "'");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("abgelehnt: 0"), std::string::npos) << run.out;
  const std::vector<std::string> demo = appointments(source_.path());
  ASSERT_FALSE(demo.empty());
  // The demo has series, untimed appointments and every area: all of it
  // must come back field for field.
  const auto count = [&](const char* part) {
    std::size_t n = 0;
    for (const std::string& a : demo) n += a.find(part) != std::string::npos;
    return n;
  };
  EXPECT_GT(count("rule:{"), 0u);
  EXPECT_GT(count("start:null"), 0u);
  EXPECT_EQ(appointments(target_.path()), demo);

  // Exported again, the second store gives the same events: the same UIDs,
  // areas, departments and rules.
  const std::string again = target_.path() + "wieder.ics";
  ASSERT_EQ(runLumo(target_.path(), "export --form ics --all '" + again + "'").exitCode, 0);
  EXPECT_EQ(withoutStamps(fileText(again)), withoutStamps(fileText(file)));

  // Importing the file once more changes nothing and adds nothing.
  run = runLumo(target_.path(), "--json import --form ics '" + file + "'");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("\"stored\":0"), std::string::npos) << run.out;
  EXPECT_EQ(appointments(target_.path()), demo);
}

TEST_F(IcalCommands, AnIndependentParserReadsTheFieldsAndTheWallClockTimes) {
  ASSERT_EQ(runLumo(source_.path(), "departments add Vertrieb").exitCode, 0);
  ASSERT_EQ(runLumo(source_.path(), "areas add Kunde --department 0 --symbol 42").exitCode, 0);
  // Friday before and Monday after the change to summer time (30 March 2025).
  for (const char* date : {"2025-03-28", "2025-03-31"}) {
    const LumoRun run = runLumo(source_.path(), std::string("add --date ") + date +
                                                    " --time 09:00 --duration 45 --area Kunde "
                                                    "--text 'Besprechung mit Müller' "
                                                    "--rule kind=8,p1=1,p2=4,mode=1");
    ASSERT_EQ(run.exitCode, 0) << run.err;
  }
  ASSERT_EQ(runLumo(source_.path(), "add --date 2025-04-01 --area Kunde --text Inventur").exitCode,
            0);
  const std::string file = source_.path() + "out.ics";
  ASSERT_EQ(runLumo(source_.path(), "export --form ics --all '" + file + "'").exitCode, 0);

  const std::string script = source_.path() + "check.py";
  writeText(script, R"(
import sys, datetime, icalendar
cal = icalendar.Calendar.from_ical(open(sys.argv[1], 'rb').read())
zones = [z['TZID'] for z in cal.walk('VTIMEZONE')]
assert zones == ['Europe/Berlin'], zones
events = cal.walk('VEVENT')
assert len(events) == 3, len(events)
for e in events:
    for field in ('UID', 'DTSTAMP', 'DTSTART', 'DURATION', 'SUMMARY', 'CATEGORIES', 'LOCATION',
                  'X-LUMORASK-AREA', 'X-LUMORASK-DEPARTMENT'):
        assert field in e, field
timed = [e for e in events if isinstance(e['DTSTART'].dt, datetime.datetime)]
assert len(timed) == 2
for e in timed:
    start = e['DTSTART'].dt
    assert (start.hour, start.minute) == (9, 0), start
    assert e['DTSTART'].params['TZID'] == 'Europe/Berlin'
    assert e['DURATION'].dt == datetime.timedelta(minutes=45)
    assert str(e['SUMMARY']) == 'Besprechung mit Müller', e['SUMMARY']
    assert str(e['X-LUMORASK-RULE']) == 'kind=8,p1=1,p2=4,p3=0,mode=1,count=-1', e['X-LUMORASK-RULE']
    assert 'Freitag' in str(e['X-LUMORASK-RULE-DESCRIPTION']), e['X-LUMORASK-RULE-DESCRIPTION']
offsets = sorted(e['DTSTART'].dt.utcoffset() for e in timed)
assert offsets == [datetime.timedelta(hours=1), datetime.timedelta(hours=2)], offsets
day = [e for e in events if not isinstance(e['DTSTART'].dt, datetime.datetime)][0]
assert day['DTSTART'].dt == datetime.date(2025, 4, 1)
assert day['DURATION'].dt == datetime.timedelta(days=1)
cats = day['CATEGORIES']
names = [str(n) for c in (cats if isinstance(cats, list) else [cats]) for n in c.cats]
assert names == ['Kunde', 'Vertrieb'], names
assert str(day['LOCATION']) == 'Kunde'
assert 'RRULE' not in day
print('ok')
)");
  const std::string python =
      std::system("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3";
  const std::string out = source_.path() + "py.out";
  const int status =
      std::system((python + " '" + script + "' '" + file + "' >'" + out + "' 2>&1").c_str());
  EXPECT_EQ(status, 0) << fileText(out) << fileText(file);
  EXPECT_EQ(fileText(out), "ok\n");
}

TEST_F(IcalCommands, StandardInputAndOutputAndTheExitCodes) {
  ASSERT_EQ(runLumo(source_.path(), "departments add Vertrieb").exitCode, 0);
  ASSERT_EQ(runLumo(source_.path(), "areas add Kunde --department 0 --symbol 42").exitCode, 0);
  const std::string good =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:eins\r\nDTSTART:20250303T100000\r\n"
      "DURATION:PT1H\r\nSUMMARY:Eins\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  writeText(source_.path() + "eins.ics", good);
  LumoRun run = runLumo(source_.path(), "import --form ics --area Kunde - < '" +
                                            source_.path() + "eins.ics'");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Gespeichert: 1, aktualisiert: 0, abgelehnt: 0\n");

  // The same time again under another UID clashes: refused with the free
  // slots, exit code 2.
  std::string clash = good;
  clash.replace(clash.find("UID:eins"), 8, "UID:zwei");
  writeText(source_.path() + "zwei.ics", clash);
  run = runLumo(source_.path(), "import --form ics --area Kunde '" + source_.path() + "zwei.ics'");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("Zeile 3:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Freie Zeitr"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "Gespeichert: 0, aktualisiert: 0, abgelehnt: 1\n");

  // Not a calendar: exit code 1.
  writeText(source_.path() + "leer.ics", "kein Kalender\n");
  run = runLumo(source_.path(), "import --form ics --area Kunde '" + source_.path() + "leer.ics'");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(runLumo(source_.path(), "import --form ics --round quer '" + source_.path() +
                                        "eins.ics'").exitCode,
            1);

  run = runLumo(source_.path(), "export --form ics --all -");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.rfind("BEGIN:VCALENDAR\r\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("UID:eins\r\n"), std::string::npos) << run.out;
}

// A named pipe and bash's <(...) are read as streams; the summary counts
// the texts that got stand-ins; a cancellation counts as done.
TEST_F(IcalCommands, PipesStandInsAndCancellations) {
  ASSERT_EQ(runLumo(source_.path(), "demo").exitCode, 0);
  const std::string invitation =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nMETHOD:REQUEST\r\nBEGIN:VEVENT\r\nUID:rechnung\r\n"
      "DTSTART:20270303T100000Z\r\nDURATION:PT1H\r\nSUMMARY:Rechnung 100 € – „Müller“\r\n"
      "END:VEVENT\r\nEND:VCALENDAR\r\n";
  writeText(source_.path() + "einladung.ics", invitation);
  const std::string fifo = source_.path() + "rohr";
  ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
  ASSERT_EQ(std::system(("(cat '" + source_.path() + "einladung.ics' > '" + fifo + "' &)").c_str()),
            0);
  LumoRun run = runLumo(source_.path(), "import --form ics --area 1 '" + fifo + "'");
  EXPECT_EQ(run.exitCode, 0) << run.all();
  EXPECT_EQ(run.out, "Gespeichert: 1, aktualisiert: 0, abgelehnt: 0, Texte angepasst: 1\n");
  run = runLumo(source_.path(), "--json list --date 2027-03-03 --day");
  EXPECT_NE(run.out.find("\"text\":\"Rechnung 100 EUR - \\\"Müller\\\"\""), std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find('?'), std::string::npos) << run.out;

  std::string cancel = invitation;
  cancel.replace(cancel.find("METHOD:REQUEST"), 14, "METHOD:CANCEL");
  writeText(source_.path() + "absage.ics", cancel);
  // <(...) is bash's: the file is a pipe under /dev/fd.
  const std::string script = source_.path() + "absage.sh";
  writeText(script, std::string(LUMO_CLI) + " --dir '" + source_.path() +
                        "' import --form ics --area 1 <(cat '" + source_.path() +
                        "absage.ics') > '" + source_.path() + "absage.out' 2>&1\n");
  EXPECT_EQ(std::system(("bash '" + script + "'").c_str()), 0) << fileText(source_.path() + "absage.out");
  EXPECT_EQ(fileText(source_.path() + "absage.out"),
            "Gespeichert: 0, aktualisiert: 0, entfernt: 1, abgelehnt: 0\n");
  run = runLumo(source_.path(), "--json list --date 2027-03-03 --day");
  EXPECT_EQ(run.out.find("Rechnung"), std::string::npos) << run.out;
}

// A DTSTART with a negative hour is refused, not stored before midnight;
// check names a stored start outside the day.
TEST_F(IcalCommands, ImpossibleStartsAreRefusedAndChecked) {
  ASSERT_EQ(runLumo(source_.path(), "demo").exitCode, 0);
  writeText(source_.path() + "kaputt.ics",
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20270301T-90000\r\n"
            "DURATION:PT1H\r\nSUMMARY:Kaputt\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  LumoRun run = runLumo(source_.path(), "import --form ics --area 1 '" + source_.path() +
                                            "kaputt.ics'");
  EXPECT_EQ(run.exitCode, 2) << run.all();
  EXPECT_NE(run.err.find("Zeile 3:"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Can't"), std::string::npos) << run.err;
  EXPECT_EQ(runLumo(source_.path(), "check").exitCode, 0);

  {
    auto store = AppointmentStore::open(source_.path());
    ASSERT_NE(store, nullptr);
    Appointment a = Appointment::makeNew(Calendar::dayNumberOf(1, 3, 2027), 1);
    a.record.area = 1;
    a.record.startTime = -540;
    a.record.duration = 60;
    a.record.setText("Vor Mitternacht");
    ASSERT_TRUE(store->addNew(&a));
    store->closeStore(false);
  }
  run = runLumo(source_.path(), "check");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.all().find("Beginn -540 au"), std::string::npos) << run.all();
}

// A kill in the middle of an import, then the same file again: every event
// once, nothing refused, wherever the kill fell.
TEST_F(IcalCommands, AKilledImportThenTheSameFileAgainStoresEachEventOnce) {
  ASSERT_EQ(runLumo(source_.path(), "demo").exitCode, 0);
  ASSERT_EQ(runLumo(source_.path(), "delete $(" LUMO_CLI " --dir '" + source_.path() +
                                        "' --json list --all | grep -o '\"record\":[0-9]*' | "
                                        "cut -d: -f2)")
                .exitCode,
            0);
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//Test//EN\r\n";
  for (int i = 0; i < 3000; ++i) {
    char event[256];
    std::snprintf(event, sizeof event,
                  "BEGIN:VEVENT\r\nUID:kill-%d@test\r\nDTSTAMP:20270101T000000Z\r\n"
                  "DTSTART:2027%02d%02dT%02d0000\r\nDURATION:PT30M\r\nSUMMARY:Termin %d\r\n"
                  "END:VEVENT\r\n",
                  i, 1 + i / 280, 1 + i / 10 % 28, 8 + i % 10, i);
    text += event;
  }
  text += "END:VCALENDAR\r\n";
  const std::string file = source_.path() + "viele.ics";
  writeText(file, text);
  const std::string import = "import --form ics --area 1 '" + file + "'";
  for (const char* after : {"0.02", "0.04"}) {
    // Killed on purpose: only that it ran counts.
    EXPECT_NE(std::system(("timeout -s KILL " + std::string(after) + " " LUMO_CLI " --dir '" +
                           source_.path() + "' " + import + " >/dev/null 2>&1")
                              .c_str()),
              -1);
  }
  const LumoRun again = runLumo(source_.path(), import);
  EXPECT_EQ(again.exitCode, 0) << again.all();
  EXPECT_NE(again.out.find("abgelehnt: 0"), std::string::npos) << again.out;
  const LumoRun list = runLumo(source_.path(), "--json list --all");
  JsonValue all;
  ASSERT_TRUE(readJson(list.out, &all));
  EXPECT_EQ(all.size(), 3000u);
  EXPECT_EQ(runLumo(source_.path(), "check").exitCode, 0);
}

}  // namespace
