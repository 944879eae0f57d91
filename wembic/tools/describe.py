#!/usr/bin/env python3
"""Compiles a terminal description source (.wds) into the binary description file the emulator reads.

    describe.py SOURCE OUTPUT

The source is text, one statement a line, '#' starting a comment. Strings are in double quotes with
the escapes \\e (ESC), \\xHH, \\\\ and \\".

    name TEXT                          the terminal name
    flag NAME 0|1                      reverse_wrap auto_wrap keep_bright small_cursor
                                       wrap_to_line_start newline_mode keypad_mode
    tab_width N / columns N / rows N
    report K "STRING"                  report string K (0..9), with |selector program| fields
    description "NAME"                 the description that instruction 45 loads
    line_drawing "PAIRS"               received byte, then the glyph it stands for
    key NAME "STRING"                  one of KEYS below
    control HEX INSTRUCTION            a C0 control byte
    escape "CHARS" INSTRUCTION [R=V..] ESC followed by CHARS; registers R get the constants V
    csi FINAL INSTRUCTION ARGS         ESC [ numbers separated by ';' FINAL
    private FINAL INSTRUCTION ARGS     ESC [ ? numbers FINAL
    secondary FINAL INSTRUCTION ARGS   ESC [ > numbers FINAL
ARGS are, per parameter in order: pos (the number minus 1, so 0 and a missing one give -1), count
(0 and missing give 1), raw, bottom (like pos, but 0 or missing give a row beyond the screen); or one
word for the whole list: sgr (the attribute flags of set_attributes), modes (the flags of
enter_mode and exit_mode; ansi_modes the same for the ANSI modes), reports VALUE=K,.. (report K is
sent for parameter VALUE), repeat (repeat_char of the character left of the cursor) or none.

Sequences not named end without effect: other CSI finals, intermediates, OSC, DCS and other strings
(up to BEL or ESC \\), other escapes. The parameter programs keep the numbers on the stack until the
final byte, where the program of that final and parameter count stores them.
"""
import re
import struct
import sys

INSTRUCTIONS = {
    "back_tab": 0, "bell": 1, "carriage_return": 2, "change_scroll_region": 3, "clear_all_tabs": 4,
    "clear_screen": 5, "clear_line": 6, "clear_tabs": 7, "column_address": 8, "nothing": 9,
    "cursor_address": 10, "index": 11, "cursor_home": 12, "cursor_invisible": 13, "cursor_left": 14,
    "cursor_normal": 16, "cursor_right": 17, "cursor_to_ll": 18, "reverse_index": 19, "cursor_visible": 20,
    "delete_character": 21, "delete_line": 22, "invoke_character_set": 23, "cursor_down": 24, "invoke_g1": 25,
    "toggle_reverse_screen": 26, "enter_bold_mode": 27, "exit_bold_mode": 28, "enter_insert_mode": 31,
    "enter_secure_mode": 32, "set_protection": 33, "swap_colors": 34, "erase_chars": 36, "invoke_g0": 37,
    "exit_attribute_mode": 38, "exit_secure_mode": 39, "exit_insert_mode": 41, "exit_standout_mode": 42,
    "load_named_description": 45, "selective_clear_screen": 50, "insert_character": 51, "insert_line": 52,
    "parm_tab": 54, "parm_back_tab": 55, "parm_preline": 57, "newline": 58, "parm_newline": 59,
    "parm_dch": 60, "parm_delete_line": 61, "parm_down_cursor": 62, "parm_ich": 63, "parm_index": 64,
    "parm_insert_line": 65, "parm_left_cursor": 66, "parm_right_cursor": 67, "parm_rindex": 68,
    "parm_up_cursor": 69, "repeat_char": 76, "restore_cursor": 81, "row_address": 82, "save_cursor": 83,
    "scroll_forward": 84, "scroll_reverse": 85, "set_attributes": 86, "set_tab": 87, "tab": 89,
    "cursor_up": 92, "selective_clear_line": 93, "reset": 96, "enter_mode": 98, "exit_mode": 99,
    "enter_am_mode": 100, "exit_am_mode": 101, "send_custom_sequence": 104, "designate_character_set": 108,
    "reset_colors": 136, "set_foreground": 141, "set_background": 142, "set_a_foreground": 196,
    "set_a_background": 197, "error_instruction": 229,
}
FLAGS = ["reverse_wrap", "auto_wrap", "keep_bright", "small_cursor", "wrap_to_line_start", "newline_mode",
         "keypad_mode"]
KEYS = ["backspace", "ctrl_alt_f4", "clear", "ctrl_alt_f3", "delete", "ctrl_alt_f6", "down", "down_keypad",
        "insert_on", "ctrl_alt_f7", "ctrl_alt_f8", "home", "insert_off", "ctrl_alt_f5", "left", "left_keypad",
        "ctrl_shift", "page_down", "page_up", "right", "right_keypad", "ctrl_alt_f11", "ctrl_alt_f12",
        "ctrl_alt_f2", "back_tab", "up", "up_keypad", "end", "ctrl_alt_f10"] + \
       ["f%d" % n for n in range(1, 25)]
MAX_PARAMETERS = 16
ESC = 0x1B


class SourceError(Exception):
    pass


# ---- parameter programs ----

def const(n):
    """A program that pushes the non-negative number n."""
    if n < 256 and n not in (0x29, 0xFF):
        return b"\\" + bytes([n])
    if n < 256:
        return const(n - 1) + const(1) + b"+"
    return const(n // 200) + const(200) + b"*" + const(n % 200) + b"+"


def if_zero(body):
    """Pops the top value and runs body (which must leave the stack as it found it) when it was 0."""
    return b"." + body + const(1) + b"?"


def equals(v, body):
    """With p on top (kept): body when p == v."""
    return b"d" + const(v) + b"s-" + if_zero(body)


def in_range(low, body):
    """With p on top (kept): body when low <= p < low + 8."""
    return b"d" + const(low) + b"s-" + const(7) + b"~^" + if_zero(body)


def store(register):
    return b"&" + str(register).encode()


def set_flag(register, value=1):
    return const(value) + store(register)


# ANSI colour index i (0..7) on top -> console colour index + 1.
ANSI_TO_CONSOLE_PLUS_ONE = (b"d" + const(1) + b"^" + const(4) + b"*s" + b"d" + const(2) + b"^s" + const(4) + b"^" +
                            const(4) + b"s/++" + const(1) + b"+")


def colour(low, register, extra=b""):
    return in_range(low, b"d" + const(low) + b"s-" + ANSI_TO_CONSOLE_PLUS_ONE + store(register) + extra)


# set_attributes applies its flags in a fixed order, the reset first; a terminal applies the numbers
# of one sequence from left to right. So each number takes back the flags that the numbers before it
# set against it: 0 every flag, 22 bold, 27 reverse, 28 hidden and the other way round. A colour
# replaces the one before it in its register.
SGR_ACTIONS = [
    (0, b"@" + set_flag(14)), (1, set_flag(5)), (22, set_flag(4) + set_flag(5, 0)),
    (7, set_flag(2) + set_flag(15, 0)), (27, set_flag(15) + set_flag(2, 0)),
    (8, set_flag(6) + set_flag(10, 0)), (28, set_flag(10) + set_flag(6, 0)),
    (39, set_flag(11, 100)), (49, set_flag(12, 100)),
]


def sgr_dispatch(rest=b"", keep=False):
    """Consumes p (leaves it when `keep`): the set_attributes flag it stands for, then `rest`, the end
    of the program. The values are tested the most common first; a match ends the program."""
    done = (b"" if keep else b"_") + rest + b"!"

    def matched(action):
        return action + done

    program = colour(30, 11, done) + colour(40, 12, done)
    for value, action in SGR_ACTIONS:
        program += equals(value, matched(action))
    program += colour(90, 11, set_flag(5) + done) + colour(100, 12, done)
    return program + done


MODE_FLAGS = {1: 1, 5: 5, 7: 7, 25: 6, 45: 8, 47: 9, 1047: 9, 1048: 10, 1049: 11}
ANSI_MODE_FLAGS = {4: 4, 20: 0}


def table_dispatch(table, keep=False):
    """Consumes p (leaves it when `keep`): flag register table[p] set to 1."""
    return b"".join(equals(v, set_flag(r)) for v, r in sorted(table.items())) + (b"" if keep else b"_")


TRANSFORMS = {
    "pos": const(1) + b"s-",
    "count": b"d" + if_zero(b"_" + const(1)),
    "raw": b"",
    "bottom": b"d" + if_zero(b"_" + const(127) + const(127) + b"*") + const(1) + b"s-",
}
DIGIT = const(48) + b"#-s" + const(10) + b"*+"
CLEAR_STACK = b"=._=?"


def final_program(spec, count):
    """The program of a final byte met with `count` numbers on the stack (the last on top)."""
    kind = spec["kind"]
    if kind == "sgr":
        return sgr_dispatch()
    if kind == "modes":  # the private numbers before the last have set their flags already
        if spec["table"] is MODE_FLAGS:
            return table_dispatch(MODE_FLAGS)
        return b"@" + table_dispatch(spec["table"]) * count  # the ANSI numbers are all on the stack
    if kind == "reports":
        return b"@" + b"".join(equals(v, set_flag(k)) for v, k in spec["reports"]) + b"_"
    if kind == "none":
        return b"@"
    if kind == "repeat": # [0] -1 (the character left of the cursor), [1] the count
        return b"@" + TRANSFORMS["count"] + store(1) + const(1) + const(0) + b"-" + store(0)
    args = spec["args"]
    program = b"@"
    for j in range(count - 1, -1, -1):
        program += TRANSFORMS[args[j]] + store(j) if j < len(args) else b"_"
    for j in range(count, len(args)):
        program += const(0) + TRANSFORMS[args[j]] + store(j)
    return program


# ---- the state machine ----

class Machine:
    def __init__(self):
        self.rows = []      # per state: list of (byte or None, target state) in order
        self.programs = []  # per state: list of (byte or None, program bytes)
        self.finals = {}    # state -> code
        self.final_states = {}

    def state(self):
        self.rows.append([])
        self.programs.append([])
        if len(self.rows) > 255:
            raise SourceError("more than 255 states")
        return len(self.rows) - 1

    def final(self, code):
        if code not in self.final_states:
            s = self.state()
            self.finals[s] = code
            self.final_states[code] = s
        return self.final_states[code]

    def on(self, state, byte, target, program=b""):
        self.rows[state].append((byte, target))
        if program:
            self.programs[state].append((byte, program))

    def encode(self):
        table1 = b""
        for s, row in enumerate(self.rows):
            if s in self.finals:
                table1 += b"<" + bytes([self.finals[s]])
            else:
                for byte, target in row:
                    table1 += (b"#(" if byte is None else b"(" + bytes([byte]) + b":") + bytes([target]) + b")"
            table1 += b"\xff"
        table2 = b""
        for row in self.programs:
            for byte, program in row:
                if b")" in program or b"\xff" in program or len(program) > 1023:
                    raise SourceError("program cannot be encoded: %r" % program)
                table2 += (b"#(" if byte is None else b"(" + bytes([byte]) + b":") + program + b")"
            table2 += b"\xff"
        return struct.pack("<HH", 4, 4 + len(table1)) + table1 + table2


def parse_string(text):
    if not (text.startswith('"') and text.endswith('"')):
        raise SourceError("string expected: " + text)
    body, out, i = text[1:-1], bytearray(), 0
    while i < len(body):
        c = body[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        e = body[i + 1]
        if e == "e":
            out.append(ESC)
            i += 2
        elif e == "x":
            out.append(int(body[i + 2:i + 4], 16))
            i += 4
        else:
            out += e.encode()
            i += 2
    return bytes(out)


def instruction(name):
    if name not in INSTRUCTIONS:
        raise SourceError("unknown instruction " + name)
    return INSTRUCTIONS[name]


def parameter_spec(words):
    if not words:
        return {"kind": "args", "args": []}
    if words[0] == "sgr":
        return {"kind": "sgr"}
    if words[0] == "modes":
        return {"kind": "modes", "table": MODE_FLAGS}
    if words[0] == "ansi_modes":
        return {"kind": "modes", "table": ANSI_MODE_FLAGS}
    if words[0] == "reports":
        return {"kind": "reports", "reports": [tuple(int(x) for x in p.split("=")) for p in words[1].split(",")]}
    if words[0] in ("none", "repeat"):
        return {"kind": words[0]}
    for w in words:
        if w not in TRANSFORMS:
            raise SourceError("unknown parameter form " + w)
    return {"kind": "args", "args": words}


def split_line(line):
    words = re.findall(r'"(?:\\.|[^"\\])*"|#.*|\S+', line)
    return [w for w in words if not w.startswith("#")][:next((i for i, w in enumerate(words) if w.startswith("#")), len(words))]


class Description:
    def __init__(self):
        self.name = b""
        self.flags = [0] * 8
        self.numbers = {"tab_width": 8, "columns": 80, "rows": 24}
        self.reports = {}
        self.keys = {}
        self.description = None
        self.line_drawing = b""
        self.controls = {}
        self.escapes = []
        self.sequences = {"csi": {}, "private": {}, "secondary": {}}

    def read(self, text):
        for number, line in enumerate(text.splitlines(), 1):
            words = split_line(line)
            if not words:
                continue
            try:
                self.statement(words)
            except (SourceError, IndexError, ValueError) as error:
                raise SourceError("line %d: %s" % (number, error))

    def statement(self, w):
        verb = w[0]
        if verb == "name":
            self.name = parse_string(w[1])
        elif verb == "flag":
            self.flags[FLAGS.index(w[1])] = int(w[2])
        elif verb in self.numbers:
            self.numbers[verb] = int(w[1])
        elif verb == "report":
            self.reports[int(w[1])] = parse_string(w[2])
        elif verb == "description":
            self.description = parse_string(w[1])
        elif verb == "line_drawing":
            self.line_drawing = parse_string(w[1])
        elif verb == "key":
            self.keys[KEYS.index(w[1])] = parse_string(w[2])
        elif verb == "control":
            self.controls[int(w[1], 16)] = instruction(w[2])
        elif verb == "escape":
            registers = [tuple(int(x) for x in a.split("=")) for a in w[3:]]
            self.escapes.append((parse_string(w[1]), instruction(w[2]), registers))
        elif verb in self.sequences:
            final = parse_string(w[1]) if w[1].startswith('"') else w[1].encode()
            self.sequences[verb][final[0]] = (instruction(w[2]), parameter_spec(w[3:]))
        else:
            raise SourceError("unknown statement " + verb)

    # -- the binary --

    def block(self):
        strings = bytearray()
        base = 0x26 + 2 * 53

        def place(data):
            if data is None:
                return -1
            offset = base + len(strings)
            strings.extend(data + b"\0")
            return offset

        header = bytearray(self.flags)
        header += struct.pack("<hhh", self.numbers["columns"], self.numbers["tab_width"], self.numbers["rows"])
        for k in range(10):
            header += struct.pack("<h", place(self.reports.get(k)))
        header += struct.pack("<h", place(self.description))
        header += struct.pack("<H", place(self.line_drawing))
        for k in range(53):
            key = self.keys.get(k)
            if key is not None and len(key) > 511:
                raise SourceError("key string %s longer than 511 bytes" % KEYS[k])
            header += struct.pack("<h", place(key))
        return bytes(header) + bytes(strings)

    def resolver(self):
        m = Machine()
        ground = m.state()
        nothing = m.final(INSTRUCTIONS["nothing"])
        esc = m.state()
        for byte, code in sorted(self.controls.items()):
            m.on(ground, byte, m.final(code))
        m.on(ground, ESC, esc, b"@" + CLEAR_STACK)
        self.escape_states(m, esc, nothing)
        return m.encode()

    def escape_states(self, m, esc, nothing):
        string = m.state()        # OSC, DCS and the other strings: up to BEL or ESC \
        string_esc = m.state()
        m.on(string, 0x07, nothing)
        m.on(string, ESC, string_esc)
        m.on(string, None, string)
        m.on(string_esc, None, nothing)
        for lead in b"]PX^_":
            m.on(esc, lead, string)
        csi = m.state()
        m.on(esc, ord("["), csi)
        # escapes of one or more characters after ESC
        prefixes = {}
        for chars, code, registers in self.escapes:
            program = b"@" + b"".join(const(v) + store(r) for r, v in registers)
            state = esc
            for i, c in enumerate(chars):
                last = i == len(chars) - 1
                if last:
                    m.on(state, c, m.final(code), program)
                else:
                    key = chars[:i + 1]
                    if key not in prefixes:
                        prefixes[key] = m.state()
                        m.on(state, c, prefixes[key])
                    state = prefixes[key]
        for state in prefixes.values():
            m.on(state, None, nothing)
        for intermediate in range(0x20, 0x30):
            if bytes([intermediate]) not in prefixes:
                m.on(esc, intermediate, string_esc) # the next byte ends it
        m.on(esc, None, nothing)
        self.csi_states(m, csi, nothing, esc)

    def csi_states(self, m, start, nothing, esc):
        intermediate = m.state()
        for b in range(0x20, 0x30):
            m.on(intermediate, b, intermediate)
        m.on(intermediate, ESC, esc)
        m.on(intermediate, None, nothing)
        numbers = [m.state() for _ in range(MAX_PARAMETERS)]
        csi = self.sequences["csi"]

        def numeric(state, count, on_semicolon, table, finals_into):
            for d in b"0123456789":
                m.on(state, d, finals_into, DIGIT)
            m.on(state, ord(":"), state)
            m.on(state, ord(";"), on_semicolon[0], on_semicolon[1])
            for b in range(0x20, 0x30):
                m.on(state, b, intermediate)
            m.on(state, ESC, esc, b"@" + CLEAR_STACK)
            for final, (code, spec) in sorted(table.items()):
                m.on(state, final, m.final(code), final_program(spec, count))
            m.on(state, None, nothing)

        def semicolon_program(table, rest=b""):
            """Starts the next number (then `rest`), the SGR flag of the last one set first."""
            if any(spec["kind"] == "sgr" for _, spec in table.values()):
                return sgr_dispatch(const(0) + rest, keep=True)
            return const(0) + rest

        for i, state in enumerate(numbers):
            following = numbers[min(i + 1, MAX_PARAMETERS - 1)]
            program = semicolon_program(csi, b"s_" if i == MAX_PARAMETERS - 1 else b"")
            numeric(state, i + 1, (following, program), csi, state)
        # the start: no number yet; the private and secondary markers lead elsewhere
        for marker, kind in ((ord("?"), "private"), (ord(">"), "secondary")):
            state = m.state()
            table = self.sequences[kind]
            modes = any(spec["kind"] == "modes" for _, spec in table.values())
            dispatch = table_dispatch(MODE_FLAGS, keep=True) + const(0) if modes else b"_" + const(0)
            numeric(state, 1, (state, dispatch), table, state)
            m.on(start, marker, state)
        for b in range(0x3C, 0x40):
            m.on(start, b, intermediate)
        numeric(start, 1, (numbers[1], semicolon_program(csi)), csi, numbers[0])


def compile_source(text):
    d = Description()
    d.read(text)
    block = d.block()
    resolver = d.resolver()
    return d.name + b"\0" + struct.pack("<IHH", 0xABCDEFAF, 8, 8 + len(block)) + block + resolver


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: describe.py SOURCE OUTPUT")
    try:
        with open(sys.argv[1], encoding="utf-8") as source:
            data = compile_source(source.read())
    except SourceError as error:
        sys.exit("%s: %s" % (sys.argv[1], error))
    with open(sys.argv[2], "wb") as output:
        output.write(data)


if __name__ == "__main__":
    main()
