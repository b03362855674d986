#!/usr/bin/env python3
"""Random decimal cases with their expected results, for the differential core test.

The expected results come from Python's decimal module and integer arithmetic, applying
the runtime's rules independently of its engine:
  add, sub   exact; a magnitude of 10**32 or more overflows
  mul        exact product; below 10**-32 it is zero; otherwise rounded half away from
             zero at 32 places; 10**32 or more overflows
  div        the divisor rounded half away from zero to 29 places (zero: result zero);
             a quotient below 10**-31 is zero, one of 10**31 or more overflows;
             otherwise rounded half away from zero at 32 places
  round      rounded half away from zero at the place of the unit's leading digit
  store      DECIMAL / PDECIMAL of s bytes with p places: rounded at p places, the
             digits above the field dropped, packed as hex
One case a line: "<index> <op> <operand> <operand or size> [places] <expected>", where
expected is a plain decimal text, "OVF" for an overflow, or the field's bytes in hex.
"""
import argparse
import decimal
import random
from decimal import Decimal, ROUND_HALF_UP
from fractions import Fraction

decimal.getcontext().prec = 400
decimal.getcontext().Emax = 10000
decimal.getcontext().Emin = -10000

LIMIT = Decimal(10) ** 32
TINY = Decimal(10) ** -32


def text(d):
    """The runtime's plain text: no exponent, no trailing fraction zeros, "0" for zero."""
    if d == 0:
        return "0"
    s = format(d, "f")
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return s


def quantize(d, places):
    return d.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP)


def add(a, b):
    r = a + b
    return "OVF" if abs(r) >= LIMIT else text(r)


def mul(a, b):
    r = a * b
    if r == 0 or abs(r) < TINY:
        return "0"
    r = quantize(r, 32)
    return "OVF" if abs(r) >= LIMIT else text(r)


def div(a, b):
    b = quantize(b, 29)
    if a == 0 or b == 0:
        return "0"
    q = Fraction(a) / Fraction(b)
    scaled = abs(q) * 10 ** 32
    q_int = scaled.numerator // scaled.denominator
    if q_int < 10:
        return "0"
    if q_int >= 10 ** 63:
        return "OVF"
    if scaled - q_int >= Fraction(1, 2):
        q_int += 1
    r = Decimal(q_int).scaleb(-32)
    return text(-r if q < 0 else r)


def round_unit(a, unit):
    if unit == 0:
        lead = 0
    else:
        lead = unit.adjusted()   # exponent of the leading digit
    r = quantize(a, -lead)
    return "OVF" if abs(r) >= LIMIT else text(r)


def store(a, size, places, ibm):
    digits = 2 * size - 1
    value = Decimal(0)
    if places <= digits:
        value = quantize(a, min(places, 32))
    magnitude = int(abs(value).scaleb(places)) % 10 ** digits
    nibbles = [int(c) for c in str(magnitude).rjust(digits, "0")]
    negative = value < 0
    if ibm:
        nibbles.append(0xD if negative else 0xF)
    else:
        nibbles.insert(0, 0xF if negative else 0)
    return "".join("%X" % n for n in nibbles)


def operand(rng):
    """Up to 31 digits, mixed signs and scales, with the shapes that take special paths."""
    shape = rng.random()
    sign = -1 if rng.random() < 0.5 else 1
    if shape < 0.04:
        return Decimal(0)
    if shape < 0.12:   # exact powers of ten: the shift paths
        return sign * Decimal(1).scaleb(rng.randint(-32, 30))
    if shape < 0.16:   # all nines at some scale
        n = rng.randint(1, 31)
        return sign * Decimal("9" * n).scaleb(-rng.randint(0, min(n, 31)))
    if shape < 0.18:   # a single digit somewhere
        return sign * Decimal(rng.randint(1, 9)).scaleb(rng.randint(-32, 30))
    if shape < 0.21:   # 32 integer digits: the addition overflow
        n = 32
        frac = 0
    else:
        n = rng.randint(1, 31)
        # Half of them with leading fraction zeros (0.000123) as well.
        frac = rng.randint(0, n) if rng.random() < 0.5 else rng.randint(0, 32)
    digits = "".join(rng.choice("0123456789") for _ in range(n))
    return sign * Decimal(int(digits)).scaleb(-frac)


def unit(rng):
    k = rng.randint(-32, 31)
    if rng.random() >= 0.95:
        return Decimal(0)
    m = rng.choice([1, 1, 1, 5, 2, 25])
    # The unit is an entry too: 25 * 10^31 would need a 33rd integer digit.
    return Decimal(m).scaleb(min(k, 30) if m == 25 else k)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--count", type=int, default=120000)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    ops = ["add", "sub", "mul", "div", "round", "store", "pstore"]
    out = []
    for i in range(args.count):
        op = ops[i % len(ops)]
        a = operand(rng)
        if op in ("add", "sub", "mul", "div"):
            b = operand(rng)
            if op == "add":
                e = add(a, b)
            elif op == "sub":
                e = add(a, -b)
            elif op == "mul":
                e = mul(a, b)
            else:
                e = div(a, b)
            out.append("%d %s %s %s %s" % (i, op, text(a), text(b), e))
        elif op == "round":
            u = unit(rng)
            out.append("%d round %s %s %s" % (i, text(a), text(u), round_unit(a, u)))
        else:
            size = rng.randint(1, 16)
            places = rng.randint(0, 2 * size - 1) if rng.random() < 0.95 else rng.randint(0, 40)
            e = store(a, size, places, op == "pstore")
            out.append("%d %s %s %d %d %s" % (i, op, text(a), size, places, e))
    print("\n".join(out))


if __name__ == "__main__":
    main()
