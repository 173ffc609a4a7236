#!/usr/bin/env python3
# Writes the seed inputs of the register fuzz targets (corpus/tmp_register/, corpus/solved_problems/)
# in the input layouts their sources describe.
import os, struct

here = os.path.dirname(os.path.abspath(__file__))

def write(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

def board(n):
    fields = bytearray(64)
    fields[4], fields[60] = 0x41, 0x81
    codes = [0, 0x42, 0x82, 0x50, 0x90, 0x48, 0x88, 0x4C]
    for i in range(8):
        fields[8 + i] = codes[(n >> (3 * i)) & 7]
    return bytes(fields)

def marker(key): return b'\xff' * 4 + struct.pack('<Q', key)
def record(mate, nomate, n): return struct.pack('<HH', mate, nomate) + board(n)

image = (marker(0) + record(9, 0, 1) + record(7, 5, 2) + marker(0x220000000011) + record(0, 9, 3) +
         marker(0) + record(7, 0, 4) + marker(0x220000000011) + marker(0) + record(1, 0, 5) + record(0, 3, 6))
for options, name in ((0, 'plain'), (1, 'container'), (2, 'block'), (4, 'plain_long'), (0x0D, 'container_long')):
    write('tmp_register', name, bytes([options]) + struct.pack('<H', 400) + image)
write('tmp_register', 'leading_zeros', bytes([0]) + struct.pack('<H', 100) + bytes(68) + record(5, 0, 7))
write('tmp_register', 'cut', bytes([0]) + struct.pack('<H', 2000) + image[:-30])

def entry(n, plies, result, move=(12, 28, 0, 0)):
    return board(n) + struct.pack('<HH4BB3x', plies, 972, *move, result)

write('solved_problems', 'entries', bytes([0]) + entry(1, 9, 1) + entry(1, 7, 1) + entry(2, 8, 1) + entry(2, 5, 0) +
      entry(3, 6, 0) + entry(3, 11, 2) + bytes(20))
write('solved_problems', 'incoherent', bytes([0]) + entry(1, 7, 1) + entry(1, 9, 0))

def header(plies, count, key=1):
    return (struct.pack('<hBBIIII', plies, 1, 1, 20240101, 120000, 0, 972) + struct.pack('<I3BB', key, 12, 28, 0xC0, 0) +
            struct.pack('<IIIIi', 20240101, 120000, 0, 972, count))
write('solved_problems', 'result', bytes([1]) + header(7, 2) + bytes([12, 28, 0, 0, 11, 27, 0, 0]))
write('solved_problems', 'result_cut', bytes([1]) + header(9, 1000) + bytes(8))
write('solved_problems', 'result_empty', bytes([1]) + header(7, 0, 0))
