#!/usr/bin/env python3
"""Writes region_days_off.txt: the public holidays of every holiday region of
LumoRask for the years 1995 to 2060, as the Python package `holidays`
(Debian's python3-holidays 0.10.1) gives them. Run by hand when the list of
regions changes; the test reads only the written file.

    /usr/bin/python3 tests/calendar/data/region_reference.py > tests/calendar/data/region_days_off.txt

One line per region and year: CODE YEAR MMDD... (the days in order; a
region without a day in a year has no MMDD fields).
"""
import holidays

GERMAN_STATES = ['BW', 'BY', 'BE', 'BB', 'HB', 'HH', 'HE', 'MV', 'NI', 'NW',
                 'RP', 'SL', 'SN', 'ST', 'SH', 'TH']
CANTONS = ['AG', 'AR', 'AI', 'BL', 'BS', 'BE', 'FR', 'GE', 'GL', 'GR', 'JU',
           'LU', 'NE', 'NW', 'OW', 'SG', 'SH', 'SZ', 'SO', 'TG', 'TI', 'UR',
           'VD', 'VS', 'ZG', 'ZH']


def regions():
    yield 'DE', lambda y: holidays.Germany(years=y)
    for s in GERMAN_STATES:
        yield 'DE-' + s, lambda y, s=s: holidays.Germany(years=y, prov=s)
    # The package knows Austria's states by letter but gives every state the
    # holidays of the whole country, which is what the law says.
    yield 'AT', lambda y: holidays.Austria(years=y)
    for n in range(1, 10):
        yield 'AT-%d' % n, lambda y: holidays.Austria(years=y)
    yield 'CH', lambda y: holidays.Switzerland(years=y)
    for c in CANTONS:
        yield 'CH-' + c, lambda y, c=c: holidays.Switzerland(years=y, prov=c)


def main():
    print('# Public holidays per region and year from python3-holidays %s.'
          % holidays.__version__)
    print('# Written by region_reference.py; CODE YEAR MMDD...')
    for code, make in regions():
        for year in range(1995, 2061):
            days = sorted(d for d in make(year) if d.year == year)
            print(' '.join([code, str(year)] + ['%02d%02d' % (d.month, d.day) for d in days]))


if __name__ == '__main__':
    main()
