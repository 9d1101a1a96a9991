#!/usr/bin/env python3
"""Writes a small real-shaped annotation and the files bedtools answers from.

The same transcripts go into annotation.gtf, annotation.gff3 and
annotation.bed (BED12); exons.bed, transcripts.bed, introns.bed, cds.bed and
utr.bed hold them as plain intervals for `bedtools intersect`, and snps.vcf
holds a SNP at and around every boundary, the coding regions' included. Shapes a real annotation has: genes of several
transcripts sharing exons, both strands, genes overlapping on the same and
on opposite strands, non-coding transcripts, a transcript given by CDS lines
only (GTF), exons at the first and the last base of a chromosome, lines out
of order, children before their parents (GFF3).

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


def gtf_lines(transcripts, cds_only):
    lines = []
    for chrom, gene_id, gene_name, strand, tid, exons, cds in transcripts:
        attributes = 'gene_id "%s"; transcript_id "%s"; gene_name "%s"; transcript_type "%s";' % (
            gene_id, tid, gene_name, "protein_coding" if cds else "lncRNA")
        rows = [("transcript", exons[0][0], exons[-1][1])]
        if tid != cds_only:
            rows += [("exon", a, b) for a, b in exons]
        if cds:
            rows += [("CDS", a, b) for a, b in coding_parts(cds, exons)]
        for feature, a, b in rows:
            lines.append("\t".join([chrom, "oracle", feature, str(a), str(b), ".", strand, ".", attributes]))
    return lines


def gff3_lines(transcripts):
    lines = []
    genes = {}
    for chrom, gene_id, gene_name, strand, tid, exons, _cds in transcripts:
        span = genes.get(gene_id, (chrom, strand, gene_name, exons[0][0], exons[-1][1]))
        genes[gene_id] = (chrom, strand, gene_name, min(span[3], exons[0][0]), max(span[4], exons[-1][1]))
    for gene_id, (chrom, strand, gene_name, a, b) in genes.items():
        lines.append("\t".join([chrom, "oracle", "gene", str(a), str(b), ".", strand, ".",
                                "ID=%s;Name=%s" % (gene_id, gene_name)]))
    for chrom, gene_id, _gene_name, strand, tid, exons, cds in transcripts:
        kind = "mRNA" if cds else "lnc_RNA"
        lines.append("\t".join([chrom, "oracle", kind, str(exons[0][0]), str(exons[-1][1]), ".", strand, ".",
                                "ID=%s;Parent=%s" % (tid, gene_id)]))
        for a, b in exons:
            lines.append("\t".join([chrom, "oracle", "exon", str(a), str(b), ".", strand, ".", "Parent=%s" % tid]))
        if cds:
            for a, b in coding_parts(cds, exons):
                lines.append("\t".join([chrom, "oracle", "CDS", str(a), str(b), ".", strand, "0",
                                        "ID=cds-%s;Parent=%s" % (tid, tid)]))
    # Features Morv skips.
    lines.append("chr1\toracle\trepeat_region\t100\t400\t.\t+\t.\tID=repeat1")
    lines.append("chr2\toracle\tbinding_site\t500\t520\t.\t.\t.\tNote=skipped")
    return lines


def bed_line(chrom, tid, strand, exons, cds):
    start, end = exons[0][0] - 1, exons[-1][1]
    thick = (cds[0] - 1, cds[1]) if cds else (start, start)
    return "\t".join([chrom, str(start), str(end), tid, "0", strand, str(thick[0]), str(thick[1]), "0",
                      str(len(exons)), ",".join(str(b - a + 1) for a, b in exons) + ",",
                      ",".join(str(a - 1 - start) for a, _b in exons) + ","])


def main(argv):
    out = argv[0] if argv else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(20261224)
    transcripts = make_transcripts(rng)
    cds_only = next(t[4] for t in transcripts if t[6] and len(t[5]) > 1)
    # The CDS-only transcript has its CDS pieces as exons in every format.
    transcripts = [t if t[4] != cds_only else t[:5] + (coding_parts(t[6], t[5]), t[6]) for t in transcripts]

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
    bed = [bed_line(t[0], t[4], t[3], t[5], t[6]) for t in transcripts]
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
        for t in transcripts:
            if t[0] != chrom:
                continue
            for a, b in t[5] + [(t[5][0][0], t[5][-1][1])] + ([t[6]] if t[6] else []):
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
