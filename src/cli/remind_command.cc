// lumo remind: the appointments whose reminder falls due at a moment, by
// the rule and the settings the desktop program uses, for cron jobs and
// status bars.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "cli/appointment_json.h"
#include "cli/cli_store.h"
#include "cli/command.h"
#include "cli/store_arguments.h"
#include "common/codepage.h"
#include "masterdata/master_data.h"
#include "reminders/reminder_clock.h"
#include "reminders/reminder_schedule.h"
#include "reminders/reminder_settings_file.h"
#include "settings/settings_file.h"
#include "store/appointment_store.h"
#include "views/list_line.h"

namespace {

// The longest window: a year.
constexpr long kMaxWithin = 366L * 1440;

// "2024-12-24T09:30", "2024-12-24 09:30", "24.12.2024 9:30", or a date
// alone (its midnight).
bool readMomentArgument(Calendar& calendar, const std::string& text, LocalMoment* moment) {
  std::string datePart = text;
  std::int16_t minutes = 0;
  const std::size_t split = text.size() > 10 && text[10] == 'T' ? 10 : text.find_last_of(' ');
  if (split != std::string::npos) {
    const std::string timePart = text.substr(split + 1);
    if (timePart.find(':') != std::string::npos) {
      if (!readReminderTime(timePart, &minutes)) {
        printError("Uhrzeit ung\xC3\xBCltig: " + timePart);
        return false;
      }
      datePart = text.substr(0, split);
      while (!datePart.empty() && datePart.back() == ' ') datePart.pop_back();
    }
  }
  std::int32_t day = 0;
  if (!readDateArgument(calendar, datePart, &day)) return false;
  *moment = localMoment(day, minutes);
  return true;
}

bool readWithinArgument(const std::string& text, long* minutes) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > kMaxWithin) {
    printError("Minutenzahl ung\xC3\xBCltig (1 bis " + std::to_string(kMaxWithin) + "): " + text);
    return false;
  }
  *minutes = value;
  return true;
}

// The appointment's fields as every command gives them, and the moment its
// reminder is due.
std::string reminderJson(const DueReminder& reminder, const MasterData& data,
                         const Calendar& calendar) {
  std::string out = appointmentJson(reminder.appointment, data, &calendar);
  out.pop_back();  // the closing brace
  return out + ",\"due\":" + jsonString(isoMomentText(reminder.due, 'T')) + "}";
}

int remindCommand(CliContext& context, const CliArgs& args) {
  Calendar& calendar = const_cast<Calendar&>(cliScheduleCalendar(context));
  LocalMoment at = SystemReminderClock().now();
  at -= at % 60;
  if (args.has("at") && !readMomentArgument(calendar, args.option("at"), &at)) return kExitUsage;
  long within = 1;
  if (args.has("within") && !readWithinArgument(args.option("within"), &within)) return kExitUsage;

  ReminderSettings settings;
  if (!readReminderSettings(settingsFilePath(context.dataDir), &settings)) {
    printError("LumoRask.INI kann nicht gelesen werden.");
    return kExitUnusable;
  }
  // Read-only: runs beside the desktop program.
  AppointmentStore* store = cliReadStore(context);
  if (!store) return cliStoreFailure();
  std::vector<DueReminder> due;
  // The window is [at, at + within minutes): runs every N minutes with
  // --within N see each reminder exactly once.
  if (!remindersDueIn(*store, settings, at, at + within * 60 - 1, &due)) return kExitRefused;

  const MasterData& data = cliMasterData(context);
  if (context.json) {
    std::string out = "[";
    for (std::size_t i = 0; i < due.size(); ++i)
      out += (i ? "," : "") + reminderJson(due[i], data, calendar);
    std::printf("%s]\n", out.c_str());
  } else {
    for (const DueReminder& reminder : due) {
      printAnsiLine(isoMomentText(reminder.due) + "\t" +
                    std::to_string(reminder.appointment.recordNumber) + "\t" +
                    appointmentLine(kListAll, reminder.appointment.record));
    }
  }
  cliCloseStore();
  return kExitOk;
}

const CommandRegistration kRemind(
    "remind", "remind [--at DATUM-UHRZEIT] [--within MINUTEN] [--json]", &remindCommand,
    CommandOptions()
        .summary("Die Termine, deren Erinnerung f\xC3\xA4llig ist")
        .values({"at", "within"})
        .flags({"json"})
        .positional(0, 0));

}  // namespace
