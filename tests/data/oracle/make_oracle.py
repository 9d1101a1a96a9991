#!/usr/bin/env python3
"""Writes a small real-shaped annotation and the files bedtools answers from.

The same transcripts go into annotation.gtf, annotation.gff3 and
annotation.bed (BED12); exons.bed, transcripts.bed, introns.bed, cds.bed and
utr.bed hold them as plain intervals for `bedtools intersect`, and snps.vcf
holds a SNP at and around every boundary, the coding regions' included. Shapes a real annotation has: genes of several
transcripts sharing exons, both strands, genes overlapping on the same and
on opposite strands, non-coding transcripts, a transcript given by CDS lines
only (GTF), exons at the first and the last base of a chromosome, lines out
of order, children before their parents (GFF3). And faults real files have,
which Morv mends: transcript (GTF) and mRNA (GFF3) lines reaching beyond
their exons, exon lines given twice or overlapping and BED12 blocks likewise,
and FlyBase's pre_miRNA and miRNA features without exon lines (GFF3; one
exon each in GTF and BED).

Coordinates: GTF and GFF3 are 1-based inclusive, BED 0-based half-open, a
VCF position 1-based. An intron is a gap between two consecutive exons of
one transcript. Per transcript, cds.bed holds its exons cut to its coding
region and utr.bed its exons less the coding region (all of them for a
non-coding transcript).

Deterministic: a fixed seed, Python 3 standard library only.
Usage: make_oracle.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import random
import sys

CHROMOSOMES = [("chr1", 30000), ("chr2", 21000), ("chrM", 1600)]


def make_transcripts(rng):
    """(chromosome, gene id, gene name, strand, transcript id, exons, cds or None)."""
    transcripts = []
    number = 0
    for chrom, length in CHROMOSOMES:
        starts = []
        at = 1
        while at < length - 800:
            starts.append(at)
            at += rng.randint(600, 2600)
        # Every third gene starts inside the one before: overlapping genes.
        for index, start in enumerate(starts):
            if index % 3 == 2:
                start = max(1, start - rng.randint(200, 500))
            number += 1
            gene_id = "GENE%03d" % number
            gene_name = "MRO%d" % number
            strand = rng.choice("+-")
            end = min(length, start + rng.randint(500, 2400))
            if index == len(starts) - 1:
                end = length
            count = rng.randint(2, 6)
            cuts = sorted(rng.sample(range(start + 1, end), 2 * count - 2)) if end - start > 4 * count else []
            exons = []
            bounds = [start] + cuts + [end]
            for i in range(0, len(bounds) - 1, 2):
                a, b = bounds[i], bounds[i + 1]
                if b >= a:
                    exons.append((a, b))
            for t in range(rng.randint(1, 4)):
                chosen = [e for i, e in enumerate(exons) if i in (0, len(exons) - 1) or rng.random() < 0.7]
                if t > 0 and len(chosen) > 1 and rng.random() < 0.5:
                    a, b = chosen[0]
                    chosen[0] = (min(b, a + rng.randint(0, (b - a) // 2 + 1)), b)
                cds = None
                if rng.random() < 0.8:
                    first = chosen[0]
                    last = chosen[-1]
                    cds = (rng.randint(first[0], first[1]), rng.randint(last[0], last[1]))
                    if len(chosen) == 1 and cds[0] > cds[1]:
                        cds = (cds[1], cds[0])
                transcripts.append((chrom, gene_id, gene_name, strand, "%s.%d" % (gene_name, t + 1), chosen, cds))
    return transcripts


# FlyBase's shape of a microRNA gene: a gene, its pre_miRNA, and the mature
# miRNA under the pre_miRNA, neither with exon lines.
MIRNA_GENE = ("chr1", "GENE900", "mir-MRO900", "-")
MIRNA_TRANSCRIPTS = [("mir-MRO900-RM", "pre_miRNA", (5105, 5195), "GENE900"),
                     ("mir-MRO900-5p", "miRNA", (5170, 5191), "mir-MRO900-RM")]


def mirna_transcripts():
    chrom, gene_id, gene_name, strand = MIRNA_GENE
    return [(chrom, gene_id, gene_name, strand, tid, [span], None) for tid, _kind, span, _parent in MIRNA_TRANSCRIPTS]


def is_wide(index, tid):
    """Whether transcript `index` has a transcript or mRNA line wider than its exons.

    Not the microRNAs: without exon lines their span is their exon."""
    return index % 5 == 1 and tid not in [m[0] for m in MIRNA_TRANSCRIPTS]


def wide_span(chrom, exons):
    length = dict(CHROMOSOMES)[chrom]
    return max(1, exons[0][0] - 37), min(length, exons[-1][1] + 29)


def exon_rows(index, exons):
    """The exons as an annotation file gives them: some given twice, some as two overlapping pieces."""
    rows = list(exons)
    if index % 6 == 2:
        rows.append(exons[-1])
    elif index % 6 == 4:
        a, b = exons[0]
        if b - a > 20:
            middle = (a + b) // 2
            rows[0:1] = [(a, middle + 5), (middle, b)]
    return rows


def coding_parts(cds, exons):
    return [(max(a, cds[0]), min(b, cds[1])) for a, b in exons if a <= cds[1] and b >= cds[0]]


def untranslated_parts(cds, exons):
    if not cds:
        return list(exons)
    parts = []
    for a, b in exons:
        if a < cds[0]:
            parts.append((a, min(b, cds[0] - 1)))
        if b > cds[1]:
            parts.append((max(a, cds[1] + 1), b))
    return parts


def transcript_type(tid, cds):
    kinds = {tid: kind for tid, kind, _span, _parent in MIRNA_TRANSCRIPTS}
    return kinds.get(tid, "protein_coding" if cds else "lncRNA")


def gtf_lines(transcripts, cds_only):
    lines = []
    for index, (chrom, gene_id, gene_name, strand, tid, exons, cds) in enumerate(transcripts):
        attributes = 'gene_id "%s"; transcript_id "%s"; gene_name "%s"; transcript_type "%s";' % (
            gene_id, tid, gene_name, transcript_type(tid, cds))
        span = wide_span(chrom, exons) if is_wide(index, tid) else (exons[0][0], exons[-1][1])
        rows = [("transcript", span[0], span[1])]
        if tid != cds_only:
            rows += [("exon", a, b) for a, b in exon_rows(index, exons)]
        if cds:
            rows += [("CDS", a, b) for a, b in coding_parts(cds, exons)]
        for feature, a, b in rows:
            lines.append("\t".join([chrom, "oracle", feature, str(a), str(b), ".", strand, ".", attributes]))
    return lines


def gff3_lines(transcripts):
    lines = []
    genes = {}
    spans = {}
    for index, (chrom, gene_id, gene_name, strand, tid, exons, _cds) in enumerate(transcripts):
        spans[tid] = wide_span(chrom, exons) if is_wide(index, tid) else (exons[0][0], exons[-1][1])
        a, b = spans[tid]
        span = genes.get(gene_id, (chrom, strand, gene_name, a, b))
        genes[gene_id] = (chrom, strand, gene_name, min(span[3], a), max(span[4], b))
    for gene_id, (chrom, strand, gene_name, a, b) in genes.items():
        lines.append("\t".join([chrom, "oracle", "gene", str(a), str(b), ".", strand, ".",
                                "ID=%s;Name=%s" % (gene_id, gene_name)]))
    mirnas = {tid: (kind, parent) for tid, kind, _span, parent in MIRNA_TRANSCRIPTS}
    for index, (chrom, gene_id, _gene_name, strand, tid, exons, cds) in enumerate(transcripts):
        kind, parent = mirnas.get(tid, ("mRNA" if cds else "lnc_RNA", gene_id))
        a, b = spans[tid]
        lines.append("\t".join([chrom, "oracle", kind, str(a), str(b), ".", strand, ".",
                                "ID=%s;Parent=%s" % (tid, parent)]))
        if tid in mirnas:
            continue
        for a, b in exon_rows(index, exons):
            lines.append("\t".join([chrom, "oracle", "exon", str(a), str(b), ".", strand, ".", "Parent=%s" % tid]))
        if cds:
            for a, b in coding_parts(cds, exons):
                lines.append("\t".join([chrom, "oracle", "CDS", str(a), str(b), ".", strand, "0",
                                        "ID=cds-%s;Parent=%s" % (tid, tid)]))
    # Features Morv skips.
    lines.append("chr1\toracle\trepeat_region\t100\t400\t.\t+\t.\tID=repeat1")
    lines.append("chr2\toracle\tbinding_site\t500\t520\t.\t.\t.\tNote=skipped")
    # Children of a gene without exons that are no transcripts (FlyBase).
    chrom, gene_id, _gene_name, strand = MIRNA_GENE
    lines.append("\t".join([chrom, "oracle", "breakpoint", "5120", "5120", ".", strand, ".",
                            "ID=bp-%s;Parent=%s" % (gene_id, gene_id)]))
    lines.append("\t".join([chrom, "oracle", "polyA_site", "5106", "5106", ".", strand, ".", "Parent=%s" % gene_id]))
    return lines


def bed_line(index, chrom, tid, strand, exons, cds):
    start, end = exons[0][0] - 1, exons[-1][1]
    thick = (cds[0] - 1, cds[1]) if cds else (start, start)
    blocks = exon_rows(index, exons)
    return "\t".join([chrom, str(start), str(end), tid, "0", strand, str(thick[0]), str(thick[1]), "0",
                      str(len(blocks)), ",".join(str(b - a + 1) for a, b in blocks) + ",",
                      ",".join(str(a - 1 - start) for a, _b in blocks) + ","])


def main(argv):
    out = argv[0] if argv else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(20261224)
    transcripts = make_transcripts(rng)
    cds_only = next(t[4] for t in transcripts if t[6] and len(t[5]) > 1)
    # The CDS-only transcript has its CDS pieces as exons in every format.
    transcripts = [t if t[4] != cds_only else t[:5] + (coding_parts(t[6], t[5]), t[6]) for t in transcripts]
    transcripts += mirna_transcripts()

    def write(name, lines):
        with open(os.path.join(out, name), "w", newline="\n") as f:
            f.write("\n".join(lines) + "\n")

    sequences = {}
    fasta = []
    for chrom, length in CHROMOSOMES:
        sequences[chrom] = "".join(rng.choice("ACGT") for _ in range(length))
        fasta.append(">%s oracle chromosome" % chrom)
        fasta += [sequences[chrom][i:i + 60] for i in range(0, length, 60)]
    write("genome.fa", fasta)

    gtf = gtf_lines(transcripts, cds_only)
    rng.shuffle(gtf)
    write("annotation.gtf", ["#!oracle annotation, lines out of order"] + gtf)
    gff3 = gff3_lines(transcripts)
    rng.shuffle(gff3)
    write("annotation.gff3", ["##gff-version 3"] + gff3 + ["##FASTA", ">chr1", "ACGT"])
    bed = [bed_line(i, t[0], t[4], t[3], t[5], t[6]) for i, t in enumerate(transcripts)]
    rng.shuffle(bed)
    write("annotation.bed", ["track name=oracle"] + bed)

    write("exons.bed", ["%s\t%d\t%d\t%s" % (t[0], a - 1, b, t[4]) for t in transcripts for a, b in t[5]])
    write("transcripts.bed", ["%s\t%d\t%d\t%s" % (t[0], t[5][0][0] - 1, t[5][-1][1], t[4]) for t in transcripts])
    write("introns.bed", ["%s\t%d\t%d\t%s" % (t[0], b, c - 1, t[4])
                          for t in transcripts for (_a, b), (c, _d) in zip(t[5], t[5][1:]) if c - 1 > b])
    write("cds.bed", ["%s\t%d\t%d\t%s" % (t[0], a - 1, b, t[4])
                      for t in transcripts if t[6] for a, b in coding_parts(t[6], t[5])])
    write("utr.bed", ["%s\t%d\t%d\t%s" % (t[0], a - 1, b, t[4])
                      for t in transcripts for a, b in untranslated_parts(t[6], t[5])])

    vcf = ["##fileformat=VCFv4.2"] + ["##contig=<ID=%s,length=%d>" % c for c in CHROMOSOMES]
    vcf.append("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO")
    for chrom, length in CHROMOSOMES:
        positions = {1, length}
        for index, t in enumerate(transcripts):
            if t[0] != chrom:
                continue
            # Around the ends of the wider transcript lines too, where the
            # transcript does not reach.
            wide = [wide_span(chrom, t[5])] if is_wide(index, t[4]) else []
            for a, b in t[5] + [(t[5][0][0], t[5][-1][1])] + ([t[6]] if t[6] else []) + wide:
                positions.update(p for p in (a - 1, a, a + 1, b - 1, b, b + 1) if 1 <= p <= length)
        positions.update(rng.randint(1, length) for _ in range(300))
        for pos in sorted(positions):
            ref = sequences[chrom][pos - 1]
            alt = "ACGT"[("ACGT".index(ref) + 1) % 4]
            vcf.append("\t".join([chrom, str(pos), ".", ref, alt, "50", "PASS", "."]))
    write("snps.vcf", vcf)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
