#!/usr/bin/python3
"""Writes NAME.expected beside each NAME.ics of this folder.

The expected appointments are computed here on their own, with
python3-icalendar for reading and python3-dateutil for the series, in the
store's zone Europe/Berlin; the table-driven test compares them with what
lumo stores. Run it only when a case is added or changed, and read the
result before committing it: it is the truth the program is held to.

  /usr/bin/python3 tests/ical/corpus/make_expected.py

A case is NAME.ics, or NAME.1.ics, NAME.2.ics, ... imported one after the
other into one store (the second step of an update, a cancellation).
Line format: "exit N" (of the last step; the earlier ones give 0), then one line per appointment, sorted:
  YYYY-MM-DD HH:MM DURATION TEXT      (--:-- for an untimed appointment)
Every case is imported with --area 1 (normal duration 60) and
--from 2027-01-01 --until 2027-12-31.
"""
import datetime as dt
import glob
import os
import re
import unicodedata
from zoneinfo import ZoneInfo

import icalendar
from dateutil import rrule

LOCAL = ZoneInfo("Europe/Berlin")
WINDOW = (dt.date(2027, 1, 1), dt.date(2027, 12, 31))
AREA_DURATION = 60
CAP = 1000
# Exit codes other than 0, with the reason.
EXIT = {
    "calcurse_bad_dtstart": 2,        # the event with DTSTART 20270301T-90000 is refused
    "google_open_ended_beyond": 2,    # no occurrence inside the window
}
# What the zone names of the corpus stand for (the program maps Windows
# names through ICU; here they are written out for the few cases).
ZONES = {
    "W. Europe Standard Time": "Europe/Berlin",
    "Eastern Standard Time": "America/New_York",
    "GMT Standard Time": "Europe/London",
}
# Stand-ins for the characters of the corpus that code page 850 lacks.
STAND_INS = {"\u20ac": "EUR", "\u2013": "-", "\u2014": "-", "\u201e": '"', "\u201c": '"',
             "\u201d": '"', "\u2026": "...", "\u0141": "L", "\u0142": "l", "\u2019": "'"}


def zone_of(tzid):
    if tzid is None:
        return None
    name = ZONES.get(tzid, tzid)
    m = re.match(r"^/mozilla\.org/[^/]+/(.*)$", name)
    if m:
        name = m.group(1)
    return ZoneInfo(name)


def value_of(prop):
    """(datetime or date, zone or 'utc' or None) of a date-time property."""
    raw = prop.to_ical().decode()
    if len(raw) == 8:
        return dt.date(int(raw[:4]), int(raw[4:6]), int(raw[6:8])), None
    t = dt.datetime.strptime(raw[:15], "%Y%m%dT%H%M%S")
    if raw.endswith("Z"):
        return t.replace(tzinfo=dt.timezone.utc), "utc"
    zone = zone_of(prop.params.get("TZID"))
    return (t.replace(tzinfo=zone) if zone else t), zone


def normalized(v, params):
    """A decoded RDATE or EXDATE value in the zones used here."""
    if isinstance(v, dt.datetime):
        if params.get("TZID"):
            return v.replace(tzinfo=zone_of(params["TZID"]))
        if v.tzinfo is not None:
            return v.astimezone(dt.timezone.utc)
    return v


def local_wall(t):
    if isinstance(t, dt.datetime) and t.tzinfo is not None:
        # fold=0 on a skipped time: the offset before the gap (RFC 5545).
        return t.astimezone(dt.timezone.utc).astimezone(LOCAL).replace(tzinfo=None)
    return t


def key_of(t):
    if not isinstance(t, dt.datetime):
        return t.strftime("%Y%m%d")
    if t.tzinfo is None:
        return t.strftime("%Y%m%dT%H%M%S")
    return t.astimezone(dt.timezone.utc).strftime("%Y%m%dT%H%M%SZ")


def storable(c):
    """Whether the store (character set ascii: Windows-1252 and code page 850) holds c."""
    try:
        c.encode("cp1252")
        c.encode("cp850")
        return True
    except UnicodeEncodeError:
        return False


def text_of(summary):
    out = []
    for c in summary:
        if storable(c):
            out.append(c)
        elif c in STAND_INS:
            out.append(STAND_INS[c])
        else:
            # A letter with a mark stands in as its base letter; what has
            # none (an emoji) is dropped.
            out.append("".join(b for b in unicodedata.normalize("NFKD", c) if storable(b)
                               and not unicodedata.combining(b)))
    return "".join(out)[:100]


def list_of(prop):
    if prop is None:
        return []
    return prop if isinstance(prop, list) else [prop]


def occurrences(ev, start, open_ended):
    starts = [start]
    for r in list_of(ev.get("RRULE")):
        rule = rrule.rrulestr(r.to_ical().decode(), dtstart=start if isinstance(start, dt.datetime)
                              else dt.datetime.combine(start, dt.time()))
        for t in rule:
            if not isinstance(start, dt.datetime):
                t = t.date()
            day = local_wall(t)
            day = day.date() if isinstance(day, dt.datetime) else day
            if open_ended and day > WINDOW[1] + dt.timedelta(days=1):
                break
            if t != start:
                starts.append(t)
            if len(starts) > 5000:
                break
    for r in list_of(ev.get("RDATE")):
        for d in r.dts:
            starts.append(normalized(d.dt, r.params))
    excluded = set()
    for x in list_of(ev.get("EXDATE")):
        for d in x.dts:
            excluded.add(key_of(normalized(d.dt, x.params)))
    out, seen = [], set()
    for t in sorted(starts, key=lambda t: local_wall(t) if isinstance(t, dt.datetime) else dt.datetime.combine(t, dt.time())):
        k = key_of(t)
        if k in excluded or k in seen:
            continue
        seen.add(k)
        out.append(t)
    return out


def appointments(ev, start, end_or_duration, open_ended, replaced, identity):
    """(identity, (date, time, minutes)) of every appointment of the event."""
    rows = []
    series = bool(ev.get("RRULE") or ev.get("RDATE")) and not ev.get("RECURRENCE-ID")
    for t in occurrences(ev, start, open_ended) if series else [start]:
        if key_of(t) in replaced:
            continue
        own = identity + "#" + key_of(t) if series else identity
        wall = local_wall(t)
        day = wall.date() if isinstance(wall, dt.datetime) else wall
        if open_ended and not (WINDOW[0] <= day <= WINDOW[1]):
            continue
        if not isinstance(t, dt.datetime):
            for k in range(end_or_duration):
                rows.append((own + ("+%d" % k if k else ""),
                             ((day + dt.timedelta(days=k)).isoformat(), "--:--", AREA_DURATION)))
            continue
        minutes = int(end_or_duration.total_seconds() + 59) // 60
        start_minute = wall.hour * 60 + wall.minute
        if start_minute % 5:
            start_minute = (start_minute // 5 + 1) * 5
        if minutes % 5 or minutes == 0:
            minutes = max(5, (minutes + 4) // 5 * 5)
        rows.append((own, (day.isoformat(), "%02d:%02d" % divmod(start_minute, 60), minutes)))
    return rows


def version(ev):
    stamp = ev.get("DTSTAMP")
    return (int(ev.get("SEQUENCE", 0)), stamp.to_ical().decode() if stamp else "")


def older(incoming, stored):
    """Whether version `incoming` is older than `stored`."""
    if incoming[0] != stored[0]:
        return incoming[0] < stored[0]
    return bool(incoming[1]) and bool(stored[1]) and incoming[1] < stored[1]


def base_of(identity):
    """The UID an appointment belongs to (its occurrence and later day cut off)."""
    return re.sub(r"\+\d+$", "", identity).split("#")[0]


def import_file(path, store):
    """Applies one file to `store` (identity -> (row text, version)) as an
    import does."""
    # Unfolded as octets first (RFC 5545): a fold may split a character.
    data = re.sub(rb"\r?\n[ \t]", b"", open(path, "rb").read())
    cal = icalendar.Calendar.from_ical(data.decode("utf-8-sig"))
    cancel_all = str(cal.get("METHOD", "")).upper() == "CANCEL"
    events = [e for e in cal.walk("VEVENT")]
    # One version per UID and RECURRENCE-ID: higher SEQUENCE, then later
    # DTSTAMP, then the later in the file.
    chosen = {}
    for i, e in enumerate(events):
        if "UID" not in e:
            chosen[("", "%s:%d" % (path, i))] = e
            continue
        rid = key_of(value_of(e["RECURRENCE-ID"])[0]) if "RECURRENCE-ID" in e else ""
        k = (str(e["UID"]), rid)
        if k not in chosen or version(e) >= version(chosen[k]):
            chosen[k] = e
    replaced = {}
    for (uid, rid), e in chosen.items():
        if uid and rid:
            replaced.setdefault(uid, set()).add(rid)
    given = {}
    masters = set()
    for (uid, rid), e in chosen.items():
        identity = uid + ("#" + rid if uid and rid else "") if uid else rid
        # A version older than the one stored (of an earlier import) is
        # passed over: a lower SEQUENCE, or the same with an earlier DTSTAMP.
        if uid and not (cancel_all or str(e.get("STATUS", "")).upper() == "CANCELLED"):
            held = [v for k, (_, v) in store.items() if (k == identity if rid else base_of(k) == uid)]
            if any(older(version(e), v) for v in held):
                continue
        if cancel_all or str(e.get("STATUS", "")).upper() == "CANCELLED":
            for k in [k for k in store if (k == identity if rid else base_of(k) == uid)]:
                del store[k]
            continue
        try:
            start, _ = value_of(e["DTSTART"])
        except (ValueError, AttributeError):
            continue  # refused by the program too (see EXIT)
        if isinstance(start, dt.datetime):
            if "DTEND" in e:
                end, _ = value_of(e["DTEND"])
                if end.tzinfo is None and start.tzinfo is not None:
                    end = end.replace(tzinfo=start.tzinfo)
                length = (end.astimezone(dt.timezone.utc) - start.astimezone(dt.timezone.utc)
                          if start.tzinfo else end - start)
            elif "DURATION" in e:
                length = e.decoded("DURATION")
            else:
                length = dt.timedelta(0)
        else:
            if "DTEND" in e:
                length = (value_of(e["DTEND"])[0] - start).days
            elif "DURATION" in e:
                length = e.decoded("DURATION").days
            else:
                length = 1
            length = max(1, length)
        open_ended = bool(e.get("RRULE")) and not rid and any(
            "COUNT" not in r and "UNTIL" not in r for r in list_of(e.get("RRULE")))
        text = text_of(str(e.get("SUMMARY", "")))
        if uid and not rid:
            masters.add(uid)
        for own, (date, time, minutes) in appointments(
                e, start, length, open_ended, set() if rid else replaced.get(uid, set()), identity):
            given[own] = ("%s %s %d %s" % (date, time, minutes, text), version(e))
    # A master read in full replaces the copies it made before.
    for k in [k for k in store if base_of(k) in masters]:
        del store[k]
    store.update(given)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    # A case is NAME.ics, or NAME.1.ics, NAME.2.ics, ... imported in turn.
    cases = {}
    for path in sorted(glob.glob(os.path.join(here, "*.ics"))):
        cases.setdefault(os.path.basename(path).split(".")[0], []).append(path)
    for name, paths in sorted(cases.items()):
        store = {}
        for path in paths:
            import_file(path, store)
        rows = sorted(row for row, _ in store.values())
        with open(os.path.join(here, name + ".expected"), "w", encoding="utf-8") as out:
            out.write("exit %d\n" % EXIT.get(name, 0))
            for row in rows:
                out.write(row + "\n")
        print("%-40s %d" % (name, len(rows)))


if __name__ == "__main__":
    main()
