#!/usr/bin/env python3
"""Writes a small synthetic genome whose transcripts code for proteins, for
the screenshots of the report's consequences and codon track.

Usage: make-coding-demo.py DIR

DIR receives coding.fa (chrC, 30,000 bases), coding.gtf and coding.vcf. The
bases are fixed-seed pseudo-random; each coding sequence is written into
them as an open reading frame (a start, codons without a stop, a stop), and
each intron begins with GT and ends with AG, so that the SNPs of coding.vcf
have the consequences their ids say. Nothing here is a real gene or variant.
"""

import os
import sys

LENGTH = 30000
AMINO_ACIDS = "ARNDCQEGHILKMFPSTWYV"
CODONS = {
    "A": "GCC", "R": "CGC", "N": "AAC", "D": "GAC", "C": "TGC", "Q": "CAG", "E": "GAG", "G": "GGC",
    "H": "CAC", "I": "ATC", "L": "CTG", "K": "AAG", "M": "ATG", "F": "TTC", "P": "CCC", "S": "AGC",
    "T": "ACC", "W": "TGG", "Y": "TAC", "V": "GTG", "*": "TGA",
}
COMPLEMENT = str.maketrans("ACGT", "TGCA")

# (transcript, gene, strand, exons, coding start, coding end), 1-based and
# inclusive; MRVC1.2 leaves out MRVC1.1's third exon.
TRANSCRIPTS = [
    ("MRVC1.1", "MRVC1", "+", [(2001, 2300), (3001, 3150), (4001, 4120), (5001, 5600)], 2101, 5250),
    ("MRVC1.2", "MRVC1", "+", [(2001, 2300), (3001, 3150), (5001, 5600)], 2101, 5250),
    ("MRVC2.1", "MRVC2", "-", [(12001, 12500), (13001, 13180), (14001, 14400)], 12301, 14250),
]

# (id, position, alternative allele); the reference is the genome's base.
SNPS = [
    ("rsMRVC01", 3060, None),  # missense in exon 2 of MRVC1
    ("rsMRVC02", 3151, "A"),   # the donor of MRVC1's second intron
    ("rsMRVC03", 4050, None),  # exon 3 of MRVC1.1, intron of MRVC1.2
    ("rsMRVC04", 13100, None),  # minus strand, coding
    ("rsMRVC05", 12502, None),  # the acceptor of MRVC2's second intron, minus strand
    ("rsMRVC06", 8800, None),  # between the genes, downstream of both
]


class Random:
    def __init__(self, seed):
        self.state = seed

    def below(self, n):
        self.state = (self.state * 1103515245 + 12345) % (1 << 31)
        return (self.state >> 8) % n


def coding_positions(exons, start, end, strand):
    positions = [p for a, b in exons for p in range(a, b + 1) if start <= p <= end]
    return sorted(positions, reverse=strand == "-")


def main(argv):
    if len(argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    rng = Random(29)
    genome = [("ACGT")[rng.below(4)] for _ in range(LENGTH)]

    def put(position, base, strand):
        genome[position - 1] = base.translate(COMPLEMENT) if strand == "-" else base

    proteins = {}
    for transcript, gene, strand, exons, start, end in TRANSCRIPTS:
        positions = coding_positions(exons, start, end, strand)
        if gene not in proteins:
            length = len(positions) // 3
            proteins[gene] = "M" + "".join(AMINO_ACIDS[rng.below(20)] for _ in range(length - 2)) + "*"
            # The gene's first transcript carries its protein; the others
            # read what their exons hold of it.
            bases = "".join(CODONS[a] for a in proteins[gene])
            for offset, position in enumerate(positions):
                put(position, bases[offset], strand)
        ordered = sorted(exons, reverse=strand == "-")
        for (a, b), (c, d) in zip(ordered, ordered[1:]):
            donor, acceptor = (b + 1, c - 1) if strand == "+" else (a - 1, d + 1)
            step = 1 if strand == "+" else -1
            put(donor, "G", strand)
            put(donor + step, "T", strand)
            put(acceptor - step, "A", strand)
            put(acceptor, "G", strand)

    with open(os.path.join(out, "coding.fa"), "w") as fasta:
        fasta.write(">chrC synthetic coding demo\n")
        text = "".join(genome)
        for i in range(0, len(text), 60):
            fasta.write(text[i : i + 60] + "\n")

    with open(os.path.join(out, "coding.gtf"), "w") as gtf:
        for transcript, gene, strand, exons, start, end in TRANSCRIPTS:
            keys = (f'gene_id "{gene}"; gene_name "{gene}"; transcript_id "{transcript}"; '
                    f'transcript_type "protein_coding";')
            coded = 0
            for a, b in sorted(exons, reverse=strand == "-"):
                gtf.write(f"chrC\tdemo\texon\t{a}\t{b}\t.\t{strand}\t.\t{keys}\n")
                if max(a, start) <= min(b, end):
                    frame = (3 - coded % 3) % 3
                    gtf.write(f"chrC\tdemo\tCDS\t{max(a, start)}\t{min(b, end)}\t.\t{strand}\t{frame}\t{keys}\n")
                    coded += min(b, end) - max(a, start) + 1

    with open(os.path.join(out, "coding.vcf"), "w") as vcf:
        vcf.write("##fileformat=VCFv4.2\n#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n")
        for name, position, alt in SNPS:
            ref = genome[position - 1]
            alt = alt or {"A": "G", "C": "T", "G": "A", "T": "C"}[ref]
            vcf.write(f"chrC\t{position}\t{name}\t{ref}\t{alt}\t60\tPASS\t.\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
