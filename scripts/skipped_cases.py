#!/usr/bin/env python3
# skipped_cases.py RESULTS_DIR: prints how many GoogleTest cases ran, how many were skipped and why
# (the reason GTEST_SKIP gave), from the XML files the test binaries write into RESULTS_DIR.
import collections
import pathlib
import sys
import xml.etree.ElementTree as ElementTree


def reason(skipped):
    message = skipped.get("message", "")
    lines = [line.strip() for line in message.splitlines() if line.strip()]
    # The first line is where GTEST_SKIP stood; what follows is its reason.
    return lines[-1] if len(lines) > 1 else "no reason given"


def main(folder):
    cases = []
    for path in sorted(pathlib.Path(folder).glob("*.xml")):
        cases.extend(ElementTree.parse(path).getroot().iter("testcase"))
    skipped = [case.find("skipped") for case in cases if case.find("skipped") is not None]
    reasons = collections.Counter(reason(entry) for entry in skipped)
    print(f"{len(cases)} test cases, {len(skipped)} skipped")
    for text, count in reasons.most_common():
        print(f"  {count:4d}  {text}")


if __name__ == "__main__":
    main(sys.argv[1])
