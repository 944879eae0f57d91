#!/usr/bin/env python3
# skipped_cases.py JUNIT_XML: prints how many test cases CTest skipped and why (the text after each
# "Skipped" line of GoogleTest's output), from the JUnit file that `ctest --output-junit` writes.
import collections
import re
import sys
import xml.etree.ElementTree as ElementTree


def reason(case):
    output = case.findtext("system-out") or ""
    found = re.search(r": Skipped\n(.*)", output)
    if found and found.group(1).strip():
        return found.group(1).strip()
    skipped = case.find("skipped")
    return skipped.get("message", "no reason given") if skipped is not None else "no reason given"


def main(path):
    cases = [case for case in ElementTree.parse(path).getroot().iter("testcase") if case.get("status") == "notrun"]
    reasons = collections.Counter(reason(case) for case in cases)
    print(f"{len(cases)} test cases skipped")
    for text, count in reasons.most_common():
        print(f"  {count:4d}  {text}")


if __name__ == "__main__":
    main(sys.argv[1])
