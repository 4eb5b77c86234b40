#!/usr/bin/env python3
"""Builds the "charge_curve" / "charge_curve_source" keys of data/VehiclePacks.json from the
transcribed source figures in raw/ and the figure-built curves below.

    python3 tools/chargecurves/build_curves.py            # rewrite the two keys in place
    python3 tools/chargecurves/build_curves.py --check    # exit 1 when the file is not up to date

Only those two keys of the listed trims are touched; every other line of the catalogue stays
as it is. Curves published in 1 % steps are reduced to the points that keep the shape: a
point is dropped only where the line through its neighbours stays within TOL (relative) of it, and
the 10 -> 80 % time of the reduced curve is checked against the full one.
"""
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CATALOGUE = os.path.normpath(os.path.join(HERE, '..', '..', 'data', 'VehiclePacks.json'))


def read_raw(name):
    with open(os.path.join(HERE, 'raw', name + '.txt')) as f:
        lines = f.read().splitlines()
    source = lines[0].split(':', 1)[1].strip()
    usable = float(lines[1].split(':', 1)[1])
    pts = [tuple(float(x) for x in p.split(':')) for p in lines[3].split()]
    return source, usable, pts


# ---- exact time along a piecewise-linear curve (same integral as the program's CurveTime) --

def kw_at(pts, s):
    if s <= pts[0][0]:
        return pts[0][1]
    if s >= pts[-1][0]:
        return pts[-1][1]
    for (s0, p0), (s1, p1) in zip(pts, pts[1:]):
        if s0 <= s <= s1:
            return p0 + (p1 - p0) * (s - s0) / (s1 - s0)
    raise AssertionError


def minutes(pts, kwh, a, b):
    knots = [a] + [s for s, _ in pts if a < s < b] + [b]
    h = 0.0
    for s0, s1 in zip(knots, knots[1:]):
        p0, p1 = kw_at(pts, s0), kw_at(pts, s1)
        ds = s1 - s0
        h += ds / p0 if abs(p1 - p0) < 1e-12 else ds * math.log(p1 / p0) / (p1 - p0)
    return h * kwh / 100 * 60


# ---- reduction of a 1 % table -----------------------------------------------------------------

TOL = 0.015


def reduce(pts, tol=TOL):
    """Douglas-Peucker on kW against state of charge, the deviation taken relative to the
    power there: the time spent at a state of charge goes with 1 / kW."""
    if len(pts) <= 2:
        return list(pts)
    (s0, p0), (s1, p1) = pts[0], pts[-1]
    worst, at = -1.0, 0
    for i in range(1, len(pts) - 1):
        s, p = pts[i]
        d = abs(p - (p0 + (p1 - p0) * (s - s0) / (s1 - s0))) / max(p, 1.0)
        if d > worst:
            worst, at = d, i
    if worst <= tol:
        return [pts[0], pts[-1]]
    return reduce(pts[:at + 1], tol)[:-1] + reduce(pts[at:], tol)


# ---- curves built from the figures an article states -----------------------------------------

def ioniq5_58():
    """InsideEVs: ~177 kW from ~7 to 45 %, below 145 kW to 57 %, a short dip near 60 %, ~140 kW
    'for a while', then a gradual decrease to 50 kW at 86 %; 20 -> 80 % at 144 kW on average.
    The end of the 140 kW stretch is the one figure not stated: it is set so that the curve
    gives the stated average (the dip is left out: its depth is not stated)."""
    kwh = 54

    def curve(h):
        return [(7, 177), (45, 177), (46, 145), (57, 145), (58, 140), (h, 140), (86, 50)]

    lo, hi = 58.5, 85.5
    for _ in range(60):
        mid = (lo + hi) / 2
        avg = kwh * 0.6 / (minutes(curve(mid), kwh, 20, 80) / 60)
        lo, hi = (mid, hi) if avg < 144 else (lo, mid)
    return [(s, round(p, 1)) for s, p in curve(round((lo + hi) / 2, 1))]


def id4_2021():
    """InsideEVs DC test of an ID.4 First Edition (77 kWh), 5 C ambient, 2 -> 90 %: 120 kW within
    a minute, 127-128 kW to 30 %, 95 kW by 50 %; SOC marks at 50 % 19 min, 80 % 38 min,
    90 % 48 min. Above 50 % the power is the straight line that meets the stated marks."""
    kwh = 77
    head = [(2, 120), (3, 128), (30, 128), (50, 95)]

    def solve(pts_fixed, s_end, target_min):
        lo, hi = 5.0, 300.0
        for _ in range(80):
            mid = (lo + hi) / 2
            t = minutes(pts_fixed + [(s_end, mid)], kwh, pts_fixed[-1][0], s_end)
            lo, hi = (mid, hi) if t > target_min else (lo, mid)
        return round((lo + hi) / 2, 1)

    p80 = solve(head, 80, 38 - 19)
    p90 = solve(head + [(80, p80)], 90, 48 - 38)
    return head + [(80, p80), (90, p90)]


MACH_E = [(10, 160), (20, 130), (42, 100), (80, 68)]
IONIQ_ELECTRIC = [(10, 43), (50, 43), (75, 14)]

# ---- which trim gets which curve -------------------------------------------------------------

EVKX = 'EVKX charge-curve page (evkx.net/models/{}), undated, optimum battery temperature, 0-100 % in 1 % steps reduced to {} points'


def evkx(raw, path):
    src, kwh, pts = read_raw(raw)
    red = reduce(pts)
    full, short = minutes(pts, kwh, 10, 80), minutes(red, kwh, 10, 80)
    assert abs(short / full - 1) < 0.005, (raw, full, short)
    return red, EVKX.format(path, len(red))


def same_pack(text, donor, why):
    return text + '; carried over from the ' + donor + ': ' + why


def assignments():
    out = {}
    egmp, egmp_src = evkx('egmp77', 'hyundai/ioniq_5/Ioniq_5_Long_Range_2WD')
    out['hyundai_ioniq_5_long_range_77_4_kwh_2022'] = (egmp, egmp_src)
    out['kia_ev6_long_range_awd_2022'] = (
        egmp, EVKX.format('kia/ev6/EV6_Long_Range_AWD', len(egmp)) + ', the same table as its Ioniq 5 Long Range page')
    for pid, donor in [('hyundai_ioniq_6_long_range_2023', 'Hyundai Ioniq 5 Long Range'),
                       ('kia_ev6_gt_2023', 'Kia EV6 Long Range'),
                       ('genesis_gv60_performance_awd_2022', 'Hyundai Ioniq 5 Long Range')]:
        out[pid] = (egmp, same_pack(egmp_src, donor, 'same 77.4 kWh E-GMP pack, 800 V'))

    out['hyundai_ioniq_5_standard_range_58_kwh_2022'] = (
        ioniq5_58(),
        'InsideEVs charging analysis, 2021, 16 C, 0-90 % at IONITY (test by Andreas Haehnel): ~177 kW 7-45 %, '
        '145 kW to 57 %, ~140 kW, 50 kW at 86 %; end of the 140 kW stretch set to the stated 20-80 % average of 144 kW')

    m3, m3_src = evkx('m3lr_evkx', 'tesla/model_3/Model_3_Long_Range')
    out['tesla_model_3_long_range_awd_2021'] = (m3, m3_src)
    my, my_src = evkx('mylr_evkx', 'tesla/model_y/Model_Y_Long_Range')
    out['tesla_model_y_long_range_awd_2022'] = (my, my_src)
    lfp, lfp_src = evkx('m3rwd_lfp', 'tesla/model_3/Model_3')
    out['tesla_model_3_rwd_lfp_2021'] = (lfp, lfp_src + ', rear-wheel drive LFP pack')
    out['tesla_model_y_rwd_lfp_2022'] = (
        lfp, same_pack(lfp_src, 'Tesla Model 3 RWD', 'same 57.5 kWh LFP pack and platform'))

    id3, id3_src = evkx('id3pro58', 'volkswagen/id.3/ID.3_Pro')
    out['volkswagen_id_3_pro_58_kwh_2020'] = (id3, id3_src)
    out['cupra_born_58_kwh_2022'] = (id3, same_pack(id3_src, 'Volkswagen ID.3 Pro', 'same 58 kWh MEB pack'))

    id4, id4_src = evkx('id4pro175', 'volkswagen/id.4/ID.4_Pro')
    id4_src += ', 175 kW version'
    out['volkswagen_id_4_pro_77_kwh_2024'] = (id4, id4_src)
    for pid, donor in [('volkswagen_id_3_pro_s_77_kwh_2023', 'Volkswagen ID.4 Pro'),
                       ('skoda_enyaq_85_2024', 'Volkswagen ID.4 Pro'),
                       ('audi_q4_e_tron_45_quattro_2021', 'Volkswagen ID.4 Pro')]:
        out[pid] = (id4, same_pack(id4_src, donor, 'same 77 kWh MEB pack with 175 kW charging'))

    id4old = id4_2021()
    id4old_src = ('InsideEVs DC fast-charge test, 2021, 5 C ambient, 2-90 % at Electrify America (ID.4 First Edition): '
                  '120 kW within a minute, 128 kW to 30 %, 95 kW at 50 %; above 50 % the line through the stated '
                  'SOC marks (80 % at 38 min, 90 % at 48 min)')
    out['volkswagen_id_4_pro_77_kwh_2021'] = (id4old, id4old_src)
    out['skoda_enyaq_iv_80_2021'] = (
        id4old, same_pack(id4old_src, 'Volkswagen ID.4 Pro 2021', 'same 77 kWh MEB pack with 135 kW charging'))

    buzz, buzz_src = evkx('idbuzz77', 'volkswagen/id._buzz/ID._Buzz_Pro')
    out['volkswagen_id_buzz_pro_77_kwh_2022'] = (buzz, buzz_src)

    tay, tay_src = evkx('taycan_pbplus', 'porsche/taycan/Taycan')
    tay_src = tay_src.replace('0-100 %', '12-100 %') + ', 93.4 kWh Performance Battery Plus'
    out['porsche_taycan_4s_performance_battery_plus_2020'] = (tay, tay_src)
    out['audi_e_tron_gt_quattro_2021'] = (
        tay, same_pack(tay_src, 'Porsche Taycan 4S Performance Battery Plus', 'same 93.4 kWh J1 pack, 800 V'))

    for pid, raw, path in [('bmw_i4_edrive40_2022', 'i4e40', 'bmw/i4/i4_eDrive40'),
                           ('bmw_ix_xdrive50_2022', 'ix50', 'bmw/ix/iX_xDrive50'),
                           ('mercedes_benz_eqs_450plus_2022', 'eqs450', 'mercedes/eqs/EQS_450plus'),
                           ('mercedes_benz_eqe_350plus_2023', 'eqe350', 'mercedes/eqe/EQE_350plus'),
                           ('mercedes_benz_eqa_250_2021', 'eqa250', 'mercedes/eqa/EQA_250'),
                           ('mg_mg4_electric_long_range_64_kwh_2022', 'mg4lr', 'mg/mg4/MG4_Electric_Long_Range')]:
        out[pid] = evkx(raw, path)

    out['ford_mustang_mach_e_extended_range_rwd_2021'] = (
        MACH_E,
        'Figures of two magazine tests of the Extended Range pack: French Supertest, 2022 (91 kWh after the update): '
        '160 kW at the start (~10 %), below 100 kW just past 40 %, 68 kW at 80 %; Car and Driver, 2021: ~130 kW at 20 %')
    out['hyundai_ioniq_electric_38_3_kwh_2019'] = (
        IONIQ_ELECTRIC,
        'Fastned charging data reported by InsideEVs, 2019: 40-45 kW from 10 to 50 %, falling in steps after 50 % '
        'to 14 kW above 75 % (drawn as a straight line from 50 to 75 %)')
    return out


# ---- writing the two keys into the catalogue -------------------------------------------------

def fmt_num(v):
    return ('%.1f' % v).rstrip('0').rstrip('.')


def curve_json(pts):
    return '[' + ', '.join('[%s, %s]' % (fmt_num(s), fmt_num(p)) for s, p in pts) + ']'


def json_str(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def rewrite(text, table):
    lines = text.split('\n')
    out, i, seen = [], 0, set()
    pid_re = re.compile(r'^(\s*)"pack_id": "([^"]+)",?$')
    while i < len(lines):
        m = pid_re.match(lines[i])
        if not m or m.group(2) not in table:
            out.append(lines[i])
            i += 1
            continue
        indent, pid = m.group(1), m.group(2)
        seen.add(pid)
        # The trim object runs to the closing brace at one level less indent.
        j = i
        body = []
        while not lines[j].startswith(indent[:-2] + '}'):
            if not re.match(r'^\s*"charge_curve(_source)?":', lines[j]):
                body.append(lines[j])
            j += 1
        body[-1] = body[-1].rstrip(',') + ','
        pts, src = table[pid]
        body.append(indent + '"charge_curve": ' + curve_json(pts) + ',')
        body.append(indent + '"charge_curve_source": ' + json_str(src))
        out.extend(body)
        i = j
    missing = set(table) - seen
    assert not missing, missing
    return '\n'.join(out)


def main():
    table = assignments()
    with open(CATALOGUE) as f:
        old = f.read()
    new = rewrite(old, table)
    if '--check' in sys.argv:
        if new != old:
            print('data/VehiclePacks.json is not what build_curves.py makes', file=sys.stderr)
            return 1
        return 0
    with open(CATALOGUE, 'w') as f:
        f.write(new)
    for pid, (pts, src) in table.items():
        print('%-52s %3d points' % (pid, len(pts)))
    print('%d trims' % len(table))
    return 0


if __name__ == '__main__':
    sys.exit(main())
