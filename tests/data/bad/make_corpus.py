#!/usr/bin/env python3
"""Writes the hostile-file corpus that tests/MorvCore/badinput_test.cpp reads.

Each file is something a user may pick by mistake or receive damaged: an
interrupted download, a damaged gzip member, a binary file, positions that
are no positions, an empty file, another program's SQLite database. The
error each one must give is in the table of that test.

Running the script again reproduces the files byte for byte (gzip members
carry no time stamp). Large files (the 10 MB lines), directories, unreadable
files and truncated databases are made by the test itself, not kept here.

Usage: make_corpus.py [OUTPUT_DIR]   (default: the directory of this script)

Python 3 standard library only.
"""

import gzip
import os
import sqlite3
import sys
import zlib

SEED = 0x4241440A


def bases(count, seed):
    """Fixed-seed pseudo-random ACGT, as FASTA lines of 60."""
    state = seed
    out = bytearray()
    for _ in range(count):
        state = (state * 1103515245 + 12345) & 0x7FFFFFFF
        out += b"ACGT"[(state >> 16) & 3:][:1]
    lines = [bytes(out[i:i + 60]) for i in range(0, len(out), 60)]
    return b"\n".join(lines) + b"\n"


def gzip_member(data):
    return gzip.compress(data, compresslevel=9, mtime=0)


def damage(member):
    """Flips bytes in the middle of a member's deflate data."""
    body = bytearray(member)
    middle = len(body) // 2
    for i in range(middle, middle + 16):
        body[i] ^= 0x5A
    return bytes(body)


def check_corrupt(data):
    """Fails unless zlib refuses the file, as the reader must."""
    try:
        left = data
        while left:
            stream = zlib.decompressobj(47)
            stream.decompress(left)
            if not stream.eof:
                raise SystemExit("damaged file reads as truncated, not corrupt")
            left = stream.unused_data
    except zlib.error:
        return
    raise SystemExit("damaged file still decompresses")


def fasta_files():
    record = b">chr1 interrupted download\n" + bases(40000, SEED)
    whole = gzip_member(record)
    files = {"truncated.fa.gz": whole[: len(whole) // 2]}
    parts = [b">chr1 three gzip members\n" + bases(12000, SEED + 1), bases(12000, SEED + 2),
             bases(12000, SEED + 3)]
    members = [gzip_member(part) for part in parts]
    members[1] = damage(members[1])
    corrupt = b"".join(members)
    check_corrupt(corrupt)
    files["corrupt_member.fa.gz"] = corrupt
    # The start of a PNG image: signature, then a header chunk full of NULs.
    png = (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x01\x00\x00\x00\x01\x00\x08\x06\x00\x00\x00"
           b"\x5c\x72\xa8\x66\x00\x00\x00\x01sRGB\x00\xae\xce\x1c\xe9\x00\x00\x20\x00IDATx\x9c")
    filler = bytes((i * 151 + 7) & 0xFF for i in range(2048))
    files["binary.fa"] = png + filler
    files["empty.fa"] = b""
    return files


VCF_HEADER = (b"##fileformat=VCFv4.0\n"
              b"#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n")
# INFO "." : the header declares no key, and the import warns of undeclared
# ones, which these files are not about.
VCF_GOOD = b"chr1\t3\trs1\tG\tA\t50\tPASS\t.\nchr2\t4\trs2\tT\tC\t50\tPASS\t.\n"
SNP_GOOD = b"chr1\t3\t3\tG\tA\nchr2\t4\t4\tT\tC\n"


def snp_files():
    files = {}
    # Line 5: after the header and two good lines, so nothing may be stored.
    for name, position in (("negative", b"-5"), ("nonnumeric", b"12x"), ("huge", b"2147483648")):
        files["%s_position.vcf" % name] = (VCF_HEADER + VCF_GOOD + b"chr1\t" + position
                                           + b"\trs3\tA\tG\t50\tPASS\t.\n")
    # Line 3, the end column: the simple format has two position columns.
    for name, start, end in (("negative", b"-5", b"-5"), ("nonnumeric", b"7", b"seven"),
                             ("huge", b"7", b"4294967303")):
        files["%s_position.snp" % name] = SNP_GOOD + b"chr1\t" + start + b"\t" + end + b"\tA\tG\n"
    vcf = VCF_HEADER + b"".join(b"chr1\t%d\t.\tA\tG\t50\tPASS\tDP=%d\n" % (i + 1, i) for i in range(2000))
    members = [gzip_member(vcf[:20000]), gzip_member(vcf[20000:40000]), gzip_member(vcf[40000:])]
    members[1] = damage(members[1])
    corrupt = b"".join(members)
    check_corrupt(corrupt)
    files["corrupt_member.vcf.gz"] = corrupt
    whole = gzip_member(vcf)
    files["truncated.vcf.gz"] = whole[: len(whole) // 2]
    files["empty.vcf"] = b""
    files["empty.snp"] = b""
    return files


GENE_HEADER = b"#chr1 17 bp\n"
GENE_GOOD = b"GN GOOD1 ~ LO x + 3..8 2..10 ~ EB 2 ~ EE 10 ~\n> stored only with the rest of the file\n"


def gene_files():
    files = {}
    for name, record in (
            ("negative", b"GN NEG ~ LO x + 3..8 -4..10 ~ EB -4 ~ EE 10 ~\n> a start before the first base\n"),
            ("nonnumeric", b"GN WORD ~ LO x + 3..8 2..10 ~ EB 2 ~ EE ten ~\n> an exon end in words\n"),
            ("huge", b"GN HUGE ~ LO x + 3..8 2..2147483648 ~ EB 2 ~ EE 2147483648 ~\n> past 2^31\n")):
        files["%s_position.gene" % name] = GENE_HEADER + GENE_GOOD + record
    genes = GENE_HEADER + b"".join(
        b"GN G%d ~ DE gene %d ~ LO x + 3..8 2..10 ~ EB 2,6 ~ EE 4,10 ~\n> section %d\n" % (i, i, i) for i in range(1500))
    members = [gzip_member(genes[:30000]), gzip_member(genes[30000:60000]), gzip_member(genes[60000:])]
    members[1] = damage(members[1])
    corrupt = b"".join(members)
    check_corrupt(corrupt)
    files["corrupt_member.gene.gz"] = corrupt
    files["empty.gene"] = b""
    return files


def foreign_database(path):
    """A small SQLite file of another program: a browser-like history."""
    if os.path.exists(path):
        os.remove(path)
    connection = sqlite3.connect(path)
    connection.executescript(
        "PRAGMA page_size = 1024;"
        "CREATE TABLE places(id INTEGER PRIMARY KEY, url TEXT NOT NULL, visits INTEGER);"
        "CREATE TABLE Meta(key TEXT, value TEXT);"
        "INSERT INTO places(url, visits) VALUES ('https://example.org/', 3), ('https://example.com/', 1);"
        "INSERT INTO Meta VALUES ('version', '12');")
    connection.commit()
    connection.close()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    files = {}
    files.update(fasta_files())
    files.update(snp_files())
    files.update(gene_files())
    for name, data in sorted(files.items()):
        path = os.path.join(out, name)
        if os.path.exists(path) and open(path, "rb").read() == data:
            continue
        with open(path, "wb") as f:
            f.write(data)
    foreign = os.path.join(out, "foreign.sqlite")
    if not os.path.exists(foreign):
        foreign_database(foreign)


if __name__ == "__main__":
    main()
