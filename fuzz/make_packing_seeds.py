#!/usr/bin/env python3
# Writes the seed inputs of the packing fuzz targets (corpus/<target>/), in the input layouts
# their sources describe: sound encodings with a few kinds of damage, and a few raw ones.
import os, random, struct

here = os.path.dirname(os.path.abspath(__file__))
rnd = random.Random(7)

def u16(v): return struct.pack('<H', v)
def u32(v): return struct.pack('<I', v)

# Damage: flip a bit, set a byte, set a word, then stop and cut / append / leave.
def damage(kind):
    if kind == 'cut':
        return bytes([3, 1]) + u32(rnd.randrange(1 << 32))
    if kind == 'grow':
        return bytes([3, 2]) + u16(700) + bytes([0xAB])
    if kind == 'edit':
        return (bytes([0]) + u32(rnd.randrange(1 << 32)) + bytes([5]) + bytes([1]) + u32(rnd.randrange(1 << 32)) +
                bytes([0x7F]) + bytes([2]) + u32(rnd.randrange(64)) + u32(0xFFFFFF00) + bytes([3, 0]))
    return bytes([3, 0])

def write(target, name, data):
    folder = os.path.join(here, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

kinds = ['none', 'cut', 'grow', 'edit']

# LZW blocks: options, count, palette, element indexes, damage.
for options in (0x00, 0x01, 0x02, 0x03, 0x04, 0x06):
    wide = options & 2
    palette = [0, 7, 255, 19] if not wide else [0, 1023, 65535, 20]
    if options & 1 and wide:
        palette[2] = 600  # the plain two-byte dictionary has no unknown mark
    body = u16(3000) + bytes([len(palette)]) + b''.join(u16(p) if wide else bytes([p]) for p in palette)
    body += bytes(rnd.choice([0, 0, 0, 1, 2, 3]) for _ in range(200))
    for kind in kinds:
        write('lzw_block', 'sound_%02x_%s' % (options, kind), bytes([options]) + body + damage(kind))
write('lzw_block', 'raw_codes', bytes([0x08]) + u16(4000) + u16(4000) + bytes(rnd.randrange(256) for _ in range(120)))

# LZ4: options, length, data, chunk count, damage; raw: capacity and bytes.
text = b'1. Qh5+ Kxh5 2. Rh1# mate in two; ' * 12 + bytes(rnd.randrange(256) for _ in range(64)) + b'\0' * 90
for options in (0x01, 0x05, 0x02, 0x09, 0x0A):
    for kind in kinds:
        write('lz4', 'sound_%02x_%s' % (options, kind), bytes([options]) + u16(len(text)) + text + bytes([2]) + damage(kind))
literals = b'abcdefghabcdefgh'
block = b'LZ4 ' + u32(24) + u32(16 + 2 + 16 + 2 + 1) + u32(0) + bytes([0xF0 | 4, 1]) + literals + u16(16) + bytes([0])
write('lz4', 'raw_block', bytes([0x00]) + u32(4096) + block)
container = b'lz4 ' + u32(24) + u32(len(block)) + u32(1) + bytes(16) + block
write('lz4', 'raw_container', bytes([0x08]) + u32(64) + container)

# Packed buffers: options, entry count, palette, entry indexes, damage, indexes to read.
for options in (0x00, 0x01, 0x02, 0x03, 0x04, 0x05):
    wide = options & 1
    palette = [3, 9, 0, 200] if not wide else [3, 900, 0, 1000]
    body = u32(20000 + 333 * options) + bytes([len(palette)]) + b''.join(u16(p) if wide else bytes([p]) for p in palette)
    body += bytes(rnd.randrange(256) for _ in range(160))
    for kind in kinds:
        write('packed_buffer', 'sound_%02x_%s' % (options, kind), bytes([options]) + body + damage(kind) +
              b''.join(u32(rnd.randrange(40000)) for _ in range(6)))
header = u32(32 + 8 + 4) + u32(0) + struct.pack('<Q', 5) + u32(16384) + bytes(12) + struct.pack('<Q', 40) + bytes(4)
write('packed_buffer', 'raw_image', bytes([0x08]) + header)

# Data files: options (form, read on demand, small LZW blocks, packed-data setting), the table
# pattern, damage, positions to look up.
for options in (0x00, 0x08, 0x01, 0x09, 0x02, 0x03, 0x13, 0x23, 0x43, 0x4B):
    pattern = bytes([0, 1, 2, 3, 4, 5, 0, 10, 255, 7, 1])
    for kind in kinds:
        write('data_file', 'sound_%02x_%s' % (options, kind), bytes([options, len(pattern) - 1]) + pattern +
              damage(kind) + bytes(rnd.randrange(64) for _ in range(48)))
write('data_file', 'raw_plain', bytes([0x04]) + bytes(64))
