#!/usr/bin/env python3
"""Writes seed messages for the world mirror's fuzz target (tests/fuzz/corpus/mirror/): a few
messages in the server's format, as a watcher receives them. Records inside are little-endian:
ints and floats 4 bytes, a string its 4-byte length and its bytes; an object's record is its
attribute word and the attributes it names (string lengths there are 8 bytes)."""
import os
import struct
import sys

def i32(v): return struct.pack('<i', v)
def f32(v): return struct.pack('<f', v)
def s32(b): return i32(len(b)) + b
def s64(b): return struct.pack('<Q', len(b)) + b

POSITION, ANIMATION, VISIBLE, ALTITUDE, VALUE, APPEARANCE = 0x20, 0x80, 0x4, 0x100, 0x40000, 0x80000

def ship_record(x, y, index):
    return (i32(POSITION | ANIMATION | VISIBLE | ALTITUDE) + b'\x01' + f32(x) + f32(y) +
            s64(b'ship') + i32(index) + i32(0) + i32(3))

def score_record(value):
    return (i32(POSITION | VALUE | APPEARANCE) + f32(70) + f32(1) + i32(value) + s64(b'Score') +
            b'\x01' + i32(2) + i32(2) + b'\x01')

def create(obj_id, type_name, record): return b'C' + i32(obj_id) + s32(type_name) + s32(record)
def sync(obj_id, record): return b'S' + i32(obj_id) + s32(record)
def delete(obj_id): return b'D' + i32(obj_id)
def particles(count):
    return (b'P' + i32(count) + b''.join(f32(v) for v in (10, 10, 1, 0, -1, 0.5, 2, 1, 0.3, 0.1)) +
            i32(20) + i32(5) + bytes([255, 50, 255, 69, 0, 0]) + i32(0) + i32(1234))
def audio(action, label, loop): return b'A' + bytes([action]) + s32(label) + bytes([loop])
def frame(number): return b'F' + i32(number)
UPDATE = b'U'
def background(colour): return b'B' + i32(colour)

SEEDS = {
    'world': create(1, b'Ship', ship_record(5, 6, 1)) + create(2, b'Score', score_record(3)),
    'changes': (create(1, b'Ship', ship_record(5, 6, 0)) + sync(1, i32(POSITION) + f32(6) + f32(6))
                + sync(1, ship_record(7, 6, 1)) + delete(1)),
    'particles': particles(30) + audio(0, b'zap', 0) + audio(2, b'theme', 1),
    'refused': create(3, b'Refused', ship_record(1, 1, 0)) + sync(3, i32(POSITION) + f32(2) + f32(2))
               + delete(3) + create(4, b'Rock', ship_record(1, 1, 0)),
    'over': create(1, b'Ship', ship_record(5, 6, 1)) + b'G',
    'frame': (frame(7) + particles(10) + UPDATE + create(1, b'Ship', ship_record(5, 6, 1)) +
              particles(5) + background(7)),
}

folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(__file__), '..', 'tests', 'fuzz', 'corpus', 'mirror')
os.makedirs(folder, exist_ok=True)
for name, message in SEEDS.items():
    with open(os.path.join(folder, name), 'wb') as out:
        out.write(message)
