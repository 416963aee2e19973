#!/usr/bin/env python3
"""Memory of a process tree: "PSS_kB RSS_kB UNIQUE_kB".

PSS and RSS are the sums over the tree. PSS splits a shared page among every
process that maps it, those of other programs too, so it moves with whatever
else runs on the machine; UNIQUE counts each physical page the tree maps once
(from /proc/<pid>/pagemap, which names page frames only to root: 0 otherwise),
the tree's own footprint whatever else runs.
Usage: tree_memory.py PID
"""
import os
import struct
import sys

PAGE = os.sysconf("SC_PAGE_SIZE")
PRESENT = 1 << 63
FRAME = (1 << 55) - 1


def tree(pid):
    pids = [pid]
    try:
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = [int(c) for c in f.read().split()]
    except OSError:
        return pids
    for child in children:
        pids += tree(child)
    return pids


def rollup(pid):
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0] in ("Pss:", "Rss:"):
                values[parts[0]] = int(parts[1])
    return values.get("Pss:", 0), values.get("Rss:", 0)


def resident_ranges(pid):
    """The address ranges of the mappings that hold resident pages."""
    ranges, current = [], None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            head = line.split(None, 1)[0]
            if "-" in head and not head.endswith(":"):
                start, end = (int(x, 16) for x in head.split("-"))
                current = (start, end)
            elif head == "Rss:" and current and int(line.split()[1]) > 0:
                ranges.append(current)
    return ranges


CHUNK = 1 << 16  # pages read at a time


def frames(pid, into):
    with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
        for start, end in resident_ranges(pid):
            for page in range(start // PAGE, end // PAGE, CHUNK):
                pagemap.seek(page * 8)
                count = min(CHUNK, end // PAGE - page)
                data = pagemap.read(count * 8)
                if data.count(0) == len(data):
                    continue  # nothing resident here
                for (entry,) in struct.iter_unpack("<Q", data):
                    if entry & PRESENT and entry & FRAME:
                        into.add(entry & FRAME)


def main():
    pss = rss = 0
    unique = set()
    for pid in tree(int(sys.argv[1])):
        try:
            p, r = rollup(pid)
            frames(pid, unique)
        except OSError:
            continue  # ended meanwhile
        pss += p
        rss += r
    print(pss, rss, len(unique) * PAGE // 1024)


main()
