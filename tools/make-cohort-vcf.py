#!/usr/bin/env python3
"""Writes a small cohort-shaped VCF over a FASTA genome to standard output.

    tools/make-cohort-vcf.py GENOME.fa SAMPLES CHROM:POS[,POS...]

One record per position, its REF the genome's base there: SNVs, a
multi-allelic site, an insertion and a deletion, QUAL and FILTER lists, INFO
fields of every Number (1, A, R, a flag, one the header lacks) and per sample
GT:DP:GQ:AD:PL, phased and unphased, some missing. Fixed-seed, so the same
arguments give the same bytes. The screenshots take the report's record
section and Samples table from a session of it.
"""

import random
import sys


def read_genome(path):
    sequences, name, parts = {}, None, []
    with open(path) as fasta:
        for line in fasta:
            line = line.strip()
            if line.startswith(">"):
                if name is not None:
                    sequences[name] = "".join(parts)
                name, parts = line[1:].split()[0], []
            elif line:
                parts.append(line.upper())
    if name is not None:
        sequences[name] = "".join(parts)
    return sequences


HEADER = """##fileformat=VCFv4.2
##FILTER=<ID=PASS,Description="All filters passed">
##FILTER=<ID=LowQual,Description="Low quality: QUAL below 30">
##FILTER=<ID=SB,Description="Strand bias above the caller's threshold">
##INFO=<ID=AC,Number=A,Type=Integer,Description="Allele count in genotypes, for each ALT allele">
##INFO=<ID=AF,Number=A,Type=Float,Description="Allele frequency, for each ALT allele">
##INFO=<ID=AN,Number=1,Type=Integer,Description="Total number of alleles in called genotypes">
##INFO=<ID=DP,Number=1,Type=Integer,Description="Combined depth across samples">
##INFO=<ID=MQ,Number=1,Type=Float,Description="RMS mapping quality">
##INFO=<ID=ADR,Number=R,Type=Integer,Description="Reads supporting each allele, over all samples">
##INFO=<ID=DB,Number=0,Type=Flag,Description="dbSNP membership">
##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">
##FORMAT=<ID=DP,Number=1,Type=Integer,Description="Read depth">
##FORMAT=<ID=GQ,Number=1,Type=Integer,Description="Conditional genotype quality">
##FORMAT=<ID=AD,Number=R,Type=Integer,Description="Allelic depths for the ref and alt alleles">
##FORMAT=<ID=PL,Number=G,Type=Integer,Description="Phred-scaled genotype likelihoods">
"""


def genotype(rng, alts, phased):
    if rng.random() < 0.05:
        return [-1, -1]
    frequency = 0.3
    alleles = []
    for _ in range(2):
        if rng.random() < frequency:
            alleles.append(1 + rng.randrange(alts))
        else:
            alleles.append(0)
    return alleles if phased else sorted(alleles)


def sample_text(rng, alleles, alts, phased):
    if alleles[0] < 0:
        return "./.:.:.:.:."
    depth = 8 + rng.randrange(40)
    counts = [0] * (alts + 1)
    for read in range(depth):
        counts[alleles[read % 2]] += 1
    likelihoods = []
    for second in range(alts + 1):
        for first in range(second + 1):
            same = sorted([first, second]) == sorted(alleles)
            likelihoods.append(0 if same else 10 * (1 + rng.randrange(30)))
    separator = "|" if phased else "/"
    return "%s:%d:%d:%s:%s" % (separator.join(str(a) for a in alleles), depth, 20 + rng.randrange(79),
                               ",".join(str(c) for c in counts), ",".join(str(p) for p in likelihoods))


def main(argv):
    genome, samples, places = argv[1], int(argv[2]), argv[3]
    chrom, positions = places.split(":")
    sequence = read_genome(genome)[chrom]
    rng = random.Random(28)
    names = ["HG%05d" % (96 + i) for i in range(samples)]
    out = [HEADER + "##contig=<ID=%s,length=%d>\n" % (chrom, len(sequence))]
    out.append("\t".join(["#CHROM", "POS", "ID", "REF", "ALT", "QUAL", "FILTER", "INFO", "FORMAT"] + names) + "\n")
    for number, pos in enumerate(int(p) for p in positions.split(",")):
        ref = sequence[pos - 1]
        others = [b for b in "ACGT" if b != ref]
        shape = number % 5
        if shape == 1:
            alt_list = others[:2]
        elif shape == 3:
            alt_list = [ref + "T"]
        elif shape == 4:
            ref = sequence[pos - 1:pos + 2]
            alt_list = [ref[0]]
        else:
            alt_list = [others[rng.randrange(3)]]
        alts = len(alt_list)
        # Odd records phased, as a panel's are, but for a few samples.
        phasing = [number % 2 == 1 and sample % 7 != 3 for sample in range(samples)]
        calls = [genotype(rng, alts, phased) for phased in phasing]
        counts = [sum(1 for call in calls for a in call if a == alt + 1) for alt in range(alts)]
        called = sum(1 for call in calls for a in call if a >= 0)
        qual = 10 + rng.randrange(90) + rng.randrange(10) / 10
        filters = [f for f, on in (("LowQual", qual < 30), ("SB", rng.random() < 0.2)) if on]
        depth = 30 * samples
        info = ["AC=" + ",".join(str(c) for c in counts),
                "AF=" + ",".join("%.3g" % (c / called) for c in counts),
                "AN=%d" % called, "DP=%d" % depth, "MQ=%.1f" % (50 + rng.random() * 10),
                "ADR=" + ",".join(str(depth // (alts + 1)) for _ in range(alts + 1))]
        if rng.random() < 0.5:
            info.append("DB")
        if number == 0:
            info.append("CALLER=demo")
        out.append("\t".join([chrom, str(pos), "rsCOH%04d" % (number + 1), ref, ",".join(alt_list),
                              "%.1f" % qual, ";".join(filters) or "PASS", ";".join(info), "GT:DP:GQ:AD:PL"] +
                             [sample_text(rng, call, alts, phased) for call, phased in zip(calls, phasing)]) + "\n")
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main(sys.argv)
