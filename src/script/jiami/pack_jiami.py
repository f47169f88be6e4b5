#!/usr/bin/env python3
"""Packs jiami_body.js into resources/jiami.js: every word of the body is
replaced by its number in base 36 in a word list, and the function jiami
rebuilds the body from the two and evaluates it. Run it after changing the
body: python3 src/script/jiami/pack_jiami.py"""
import os
import re
from collections import Counter

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.normpath(os.path.join(here, "..", "..", ".."))

lines = open(os.path.join(here, "jiami_body.js"), encoding="utf-8").read().splitlines()
body = " ".join(l.strip() for l in lines if l.strip() and not l.strip().startswith("//"))
body = re.sub(r"\s*([=(){};,<>&|^+*\-\[\]?:])\s*", r"\1", body)
assert "'" not in body and "\\" not in body

def base36(n):
    digits = "0123456789abcdefghijklmnopqrstuvwxyz"
    s = ""
    while True:
        s = digits[n % 36] + s
        n //= 36
        if n == 0:
            return s

words = [w for w, _ in Counter(re.findall(r"\b\w+\b", body)).most_common()]
index = {w: base36(i) for i, w in enumerate(words)}
packed = re.sub(r"\b\w+\b", lambda m: index[m.group(0)], body)

script = (
    "function jiami(a,b){\n"
    "var p='" + packed + "',\n"
    "k='" + "|".join(words) + "'.split('|');\n"
    "p=p.replace(/\\b\\w+\\b/g,function(w){return k[parseInt(w,36)]||w});\n"
    "eval(p);return J(a,b)}\n"
)
with open(os.path.join(root, "resources", "jiami.js"), "w", encoding="ascii", newline="\n") as f:
    f.write(script)
print(len(script), "bytes")
