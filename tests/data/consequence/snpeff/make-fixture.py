#!/usr/bin/env python3
"""Writes the consequence fixture: genome.fa, genes.gtf, genes.gff3, variants.vcf
and snpeff-codons.config.

A small genome shaped as a real one is: chr1 and chr2 with genes on both
strands, several transcripts per gene (another first exon, a skipped exon,
a retained intron, a nonsense_mediated_decay one with CDS lines), short
exons, coding segments of phase 1 and 2, a non-coding gene, a transcript
whose coding sequence has no start codon and one whose coding sequence has
no stop codon, each of a length that is no multiple of 3; and chrM with two
genes read in the vertebrate mitochondrial code (TGA for Trp, ATA for Met,
AGA a stop).
Every complete coding sequence is a real open reading frame: ATG, sense
codons, a stop; splice sites are GT..AG.

variants.vcf holds variants placed on purpose, each record's ID naming what
it was placed for (the term SnpEff is to give it): every term the
consequence engine knows, SNVs and MNVs, indels in and across codons and
splice sites, duplications, and records of several alternative alleles
(symbolic and '*' ones among them).

The GTF is Ensembl's style (gene, transcript, exon, CDS with its frame,
start_codon, stop_codon; the CDS lines without the stop codon; gene_id,
transcript_id, gene_name, gene_biotype, transcript_biotype), the GFF3 the
same annotation in Ensembl's GFF3 style.

Deterministic: a fixed seed, Python 3 standard library only.
Usage: make-fixture.py [OUTPUT_DIR]   (default: this script's directory)
"""

import os
import random
import sys

BASES = "ACGT"
COMPLEMENT = {"A": "T", "C": "G", "G": "C", "T": "A"}
STANDARD = ("FFLLSSSSYY**CC*WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG")
MITOCHONDRIAL = ("FFLLSSSSYY**CCWWLLLLPPPPHHQQRRRRIIMMTTTTNNKKSS**VVVVAAAADDEEGGGG")
TCAG = "TCAG"

# NCBI tables 1 and 2: the codons that may start translation.
STARTS = {"Standard": ("TTG", "CTG", "ATG"), "Vertebrate_Mitochondrial": ("ATT", "ATC", "ATA", "ATG", "GTG")}

CHROMOSOMES = [("chr1", 20000), ("chr2", 16000), ("chrM", 3000)]


def translate(codon, chrom):
    table = MITOCHONDRIAL if chrom == "chrM" else STANDARD
    index = TCAG.index(codon[0]) * 16 + TCAG.index(codon[1]) * 4 + TCAG.index(codon[2])
    return table[index]


def revcomp(seq):
    return "".join(COMPLEMENT[b] for b in reversed(seq))


class Transcript:
    def __init__(self, chrom, gene, name, strand, tid, biotype, exons, cds=None,
                 start_codon=True, stop_codon=True, start_phase=0):
        self.chrom = chrom
        self.gene = gene
        self.name = name
        self.strand = strand
        self.tid = tid
        self.biotype = biotype
        # 1-based inclusive, ascending.
        self.exons = sorted(exons)
        # (start, end) 1-based inclusive on the sequence, stop codon included.
        self.cds = cds
        self.start_codon = start_codon
        self.stop_codon = stop_codon
        self.start_phase = start_phase

    def ordered_exons(self):
        return self.exons if self.strand == "+" else list(reversed(self.exons))

    def cds_segments(self):
        """Coding segments in transcription order, stop codon included."""
        if self.cds is None:
            return []
        parts = []
        for start, end in self.ordered_exons():
            s, e = max(start, self.cds[0]), min(end, self.cds[1])
            if s <= e:
                parts.append((s, e))
        return parts

    def cds_positions(self):
        positions = []
        for s, e in self.cds_segments():
            positions += list(range(s, e + 1)) if self.strand == "+" else list(range(e, s - 1, -1))
        return positions

    def intron_list(self):
        """Introns in transcription order as (first, last) in transcription order."""
        introns = []
        exons = self.ordered_exons()
        for a, b in zip(exons, exons[1:]):
            if self.strand == "+":
                introns.append((a[1] + 1, b[0] - 1))
            else:
                introns.append((a[0] - 1, b[1] + 1))
        return introns


def transcripts():
    t = []
    # chr1, +: ALPHA. A1 five exons (phases 0, 1, 2 ...), A2 another first
    # exon and exon 3 (42 bases) skipped, A3 a retained intron.
    t.append(Transcript("chr1", "ENSG01", "ALPHA", "+", "ENST0101", "protein_coding",
                        [(2001, 2100), (2301, 2350), (2601, 2642), (2901, 2932), (3201, 3500)], (2061, 3258)))
    t.append(Transcript("chr1", "ENSG01", "ALPHA", "+", "ENST0102", "protein_coding",
                        [(1801, 1850), (2041, 2100), (2301, 2350), (2901, 2932), (3201, 3450)], (2061, 3258)))
    t.append(Transcript("chr1", "ENSG01", "ALPHA", "+", "ENST0103", "retained_intron",
                        [(2011, 2100), (2301, 2700)]))
    # chr1, -: BETA. B1 four exons, B2 a shorter 3' end and a longer 5' UTR.
    t.append(Transcript("chr1", "ENSG02", "BETA", "-", "ENST0201", "protein_coding",
                        [(14001, 14300), (14601, 14644), (14901, 14937), (15201, 15400)], (14203, 15330)))
    t.append(Transcript("chr1", "ENSG02", "BETA", "-", "ENST0202", "protein_coding",
                        [(14151, 14300), (14601, 14644), (14901, 14937), (15201, 15480)], (14203, 15330)))
    # B3: B1's exons from another 5' end, of the type nonsense_mediated_decay:
    # CDS lines, yet no protein_coding transcript.
    t.append(Transcript("chr1", "ENSG02", "BETA", "-", "ENST0203", "nonsense_mediated_decay",
                        [(14001, 14300), (14601, 14644), (14901, 14937), (15201, 15360)], (14203, 15330)))
    # chr2, +: GAMMA, its coding sequence begun by phase 1 without a start
    # codon (a 5' incomplete CDS, 1 + 3k bases with the stop).
    t.append(Transcript("chr2", "ENSG03", "GAMMA", "+", "ENST0301", "protein_coding",
                        [(2001, 2080), (2301, 2400), (2601, 2800)], (2001, 2649),
                        start_codon=False, start_phase=1))
    # chr2, +: EPSILON, a lincRNA of two exons.
    t.append(Transcript("chr2", "ENSG04", "EPSILON", "+", "ENST0401", "lncRNA",
                        [(5001, 5120), (5401, 5600)]))
    # chr2, -: DELTA, three exons.
    t.append(Transcript("chr2", "ENSG05", "DELTA", "-", "ENST0501", "protein_coding",
                        [(9001, 9200), (9501, 9565), (9801, 9950)], (9102, 9900)))
    # DELTA's second transcript ends inside exon 2 with no stop codon (a 3'
    # incomplete CDS of 136 bases, no multiple of 3).
    t.append(Transcript("chr2", "ENSG05", "DELTA", "-", "ENST0502", "protein_coding",
                        [(9530, 9565), (9801, 9950)], (9530, 9900), stop_codon=False))
    # chrM: MT-ONE (+, ends in AGA) and MT-TWO (-, ends in TAA), one exon
    # each, no UTR.
    t.append(Transcript("chrM", "ENSGM1", "MT-ONE", "+", "ENSTM01", "protein_coding",
                        [(201, 500)], (201, 500)))
    t.append(Transcript("chrM", "ENSGM2", "MT-TWO", "-", "ENSTM02", "protein_coding",
                        [(1001, 1300)], (1001, 1300)))
    return t


# Codons some variants need, by transcript and 0-based codon index (of the
# complete codons); the rest are drawn at random.
FORCED_CODONS = {
    "ENST0101": {3: "TGG", 5: "CTG", 8: "GGC", 12: "CAA", 20: "AAA"},
    "ENST0201": {4: "TGG", 6: "GCC", 9: "CGA"},
    "ENST0301": {4: "TAC"},
    "ENST0501": {2: "TGG", 7: "GCT"},
    "ENSTM01": {2: "TGA", 4: "ATA", 6: "AGC", 8: "TGG"},
    "ENSTM02": {3: "TGA", 5: "AGT"},
}
STOPS = {"ENSTM01": "AGA", "ENSTM02": "TAA"}


def sense_codon(rng, chrom):
    while True:
        codon = "".join(rng.choice(BASES) for _ in range(3))
        if translate(codon, chrom) != "*":
            return codon


def write_bases(genome, chrom, positions, strand, seq):
    for pos, base in zip(positions, seq):
        genome[chrom][pos - 1] = base if strand == "+" else COMPLEMENT[base]


def read_bases(genome, chrom, positions, strand):
    seq = "".join(genome[chrom][p - 1] for p in positions)
    return seq if strand == "+" else "".join(COMPLEMENT[b] for b in seq)


def check_orf(genome, t):
    seq = read_bases(genome, t.chrom, t.cds_positions(), t.strand)
    body = seq[t.start_phase:]
    codons = [body[i:i + 3] for i in range(0, len(body) - len(body) % 3, 3)]
    amino = [translate(c, t.chrom) for c in codons]
    if t.start_codon and codons[0] != "ATG":
        return False
    if not t.stop_codon:
        return "*" not in amino
    return amino[-1] == "*" and "*" not in amino[:-1] and len(body) % 3 == 0


def build_genome(rng, all_transcripts):
    genome = {chrom: [rng.choice(BASES) for _ in range(length)] for chrom, length in CHROMOSOMES}
    by_gene = {}
    for t in all_transcripts:
        by_gene.setdefault(t.gene, []).append(t)
    for gene, members in by_gene.items():
        coding = [t for t in members if t.cds is not None]
        for attempt in range(1000):
            for t in members:
                for first, last in t.intron_list():
                    step = 1 if t.strand == "+" else -1
                    write_bases(genome, t.chrom, [first, first + step], t.strand, "GT")
                    write_bases(genome, t.chrom, [last - step, last], t.strand, "AG")
            if coding:
                t = coding[0]
                positions = t.cds_positions()
                body_length = len(positions) - t.start_phase
                codon_count = body_length // 3
                forced = FORCED_CODONS.get(t.tid, {})
                codons = ["ATG" if (i == 0 and t.start_codon) else forced.get(i) or sense_codon(rng, t.chrom)
                          for i in range(codon_count - 1)]
                codons.append(STOPS.get(t.tid, rng.choice(["TAA", "TAG", "TGA"])))
                lead = "".join(rng.choice(BASES) for _ in range(t.start_phase))
                write_bases(genome, t.chrom, positions, t.strand, lead + "".join(codons))
            if all(check_orf(genome, c) for c in coding):
                break
        else:
            raise SystemExit("no open reading frame for " + gene)
    return {chrom: "".join(bases) for chrom, bases in genome.items()}


def cds_segments_with_frames(t):
    """GTF CDS lines' parts: (start, end, frame), the stop codon left out."""
    positions = t.cds_positions()
    coding = positions[:-3] if t.stop_codon else positions
    kept = set(coding)
    result = []
    done = 0
    for s, e in t.cds_segments():
        part = [p for p in range(s, e + 1) if p in kept]
        if not part:
            continue
        frame = t.start_phase if done == 0 else (3 - (done - t.start_phase) % 3) % 3
        result.append((part[0], part[-1], frame))
        done += len(part)
    return result


def codon_parts(t, positions):
    """Genomic (start, end) pieces of a codon's three positions."""
    pieces = []
    for p in sorted(positions):
        if pieces and pieces[-1][1] == p - 1:
            pieces[-1] = (pieces[-1][0], p)
        else:
            pieces.append((p, p))
    return pieces


def gtf_lines(all_transcripts):
    lines = []
    genes_done = set()
    for t in all_transcripts:
        gene_biotype = "protein_coding" if t.biotype in ("protein_coding", "retained_intron") else t.biotype
        common = 'gene_id "%s"; gene_name "%s"; gene_biotype "%s";' % (t.gene, t.name, gene_biotype)
        row = lambda kind, s, e, frame=".", extra="": "\t".join(
            [t.chrom, "fixture", kind, str(s), str(e), ".", t.strand, str(frame), common + extra])
        if t.gene not in genes_done:
            genes_done.add(t.gene)
            members = [m for m in all_transcripts if m.gene == t.gene]
            lines.append(row("gene", min(m.exons[0][0] for m in members), max(m.exons[-1][1] for m in members)))
        tattr = ' transcript_id "%s"; transcript_name "%s-%s"; transcript_biotype "%s";' % (
            t.tid, t.name, t.tid[-3:], t.biotype)
        if t.cds is not None and not t.start_codon:
            tattr += ' tag "cds_start_NF";'
        if t.cds is not None and not t.stop_codon:
            tattr += ' tag "cds_end_NF";'
        lines.append(row("transcript", t.exons[0][0], t.exons[-1][1], extra=tattr))
        frames = cds_segments_with_frames(t)
        positions = t.cds_positions()
        for number, (s, e) in enumerate(t.ordered_exons(), 1):
            lines.append(row("exon", s, e, extra=tattr + ' exon_number "%d";' % number))
            for cs, ce, frame in frames:
                if s <= cs and ce <= e:
                    lines.append(row("CDS", cs, ce, frame, tattr + ' exon_number "%d";' % number))
            if t.cds is not None and t.start_codon:
                for ps, pe in codon_parts(t, positions[:3]):
                    if s <= ps and pe <= e:
                        lines.append(row("start_codon", ps, pe, 0, tattr + ' exon_number "%d";' % number))
            if t.cds is not None and t.stop_codon:
                for ps, pe in codon_parts(t, positions[-3:]):
                    if s <= ps and pe <= e:
                        lines.append(row("stop_codon", ps, pe, 0, tattr + ' exon_number "%d";' % number))
    return lines


def gff3_lines(all_transcripts):
    lines = ["##gff-version 3"]
    for chrom, length in CHROMOSOMES:
        lines.append("##sequence-region %s 1 %d" % (chrom, length))
    genes_done = set()
    for t in all_transcripts:
        row = lambda kind, s, e, phase, attributes: "\t".join(
            [t.chrom, "fixture", kind, str(s), str(e), ".", t.strand, str(phase), attributes])
        if t.gene not in genes_done:
            genes_done.add(t.gene)
            members = [m for m in all_transcripts if m.gene == t.gene]
            gene_biotype = "protein_coding" if t.biotype in ("protein_coding", "retained_intron") else t.biotype
            lines.append(row("gene", min(m.exons[0][0] for m in members), max(m.exons[-1][1] for m in members), ".",
                             "ID=gene:%s;Name=%s;biotype=%s;gene_id=%s" % (t.gene, t.name, gene_biotype, t.gene)))
        kind = "mRNA" if t.cds is not None else ("lnc_RNA" if t.biotype == "lncRNA" else "transcript")
        lines.append(row(kind, t.exons[0][0], t.exons[-1][1], ".",
                         "ID=transcript:%s;Parent=gene:%s;Name=%s-%s;biotype=%s;transcript_id=%s" % (
                             t.tid, t.gene, t.name, t.tid[-3:], t.biotype, t.tid)))
        for number, (s, e) in enumerate(t.ordered_exons(), 1):
            lines.append(row("exon", s, e, ".", "Parent=transcript:%s;rank=%d" % (t.tid, number)))
        # GFF3 CDS lines take the stop codon in, as Ensembl writes them.
        positions = t.cds_positions()
        done = 0
        for s, e in t.cds_segments():
            phase = t.start_phase if done == 0 else (3 - (done - t.start_phase) % 3) % 3
            lines.append(row("CDS", s, e, phase, "ID=CDS:%s;Parent=transcript:%s" % (t.tid, t.tid)))
            done += e - s + 1
        if t.cds is not None:
            utr5 = [p for p in range(t.exons[0][0], t.exons[-1][1] + 1) if in_exons(t, p) and
                    ((p < t.cds[0]) if t.strand == "+" else (p > t.cds[1]))]
            utr3 = [p for p in range(t.exons[0][0], t.exons[-1][1] + 1) if in_exons(t, p) and
                    ((p > t.cds[1]) if t.strand == "+" else (p < t.cds[0]))]
            for kind, part in (("five_prime_UTR", utr5), ("three_prime_UTR", utr3)):
                for s, e in codon_parts(t, part):
                    lines.append(row(kind, s, e, ".", "Parent=transcript:%s" % t.tid))
        del positions
    return lines


def in_exons(t, p):
    return any(s <= p <= e for s, e in t.exons)


class Planner:
    """Places variants by what they are to do to a transcript."""

    def __init__(self, genome, by_id):
        self.genome = genome
        self.by_id = by_id
        self.records = []

    def base(self, chrom, pos):
        return self.genome[chrom][pos - 1]

    def add(self, chrom, pos, ref, alts, name, info="."):
        assert self.genome[chrom][pos - 1:pos - 1 + len(ref)] == ref, (name, chrom, pos, ref)
        self.records.append((chrom, pos, name, ref, ",".join(alts), info))

    def snv(self, chrom, pos, alt, name):
        self.add(chrom, pos, self.base(chrom, pos), [alt], name)

    def genomic_alt(self, t, base):
        return base if t.strand == "+" else COMPLEMENT[base]

    def codon(self, t, index):
        """The positions and bases (transcript strand) of complete codon `index`."""
        positions = t.cds_positions()[t.start_phase + 3 * index:t.start_phase + 3 * index + 3]
        return positions, read_bases(self.genome, t.chrom, positions, t.strand)

    def codon_snv(self, tid, index, offset, want, name):
        """An SNV at base `offset` of codon `index` whose new codon makes `want`
        of the old amino acid and the new: 'same', 'other' (a sense codon),
        'stop', 'nonstop', or a given codon."""
        t = self.by_id[tid]
        positions, bases = self.codon(t, index)
        old = translate(bases, t.chrom)
        for alt in "ACGT":
            if alt == bases[offset]:
                continue
            new_codon = bases[:offset] + alt + bases[offset + 1:]
            new = translate(new_codon, t.chrom)
            if (want == "same" and new == old) or (want == "other" and new not in (old, "*")) or \
                    (want == "stop" and new == "*") or (want == "nonstop" and new != "*") or want == new_codon:
                self.snv(t.chrom, positions[offset], self.genomic_alt(t, alt), name)
                return
        raise SystemExit("no SNV for %s: codon %d %s" % (name, index, bases))

    def at_transcript(self, tid, position, transcript_alt, name):
        t = self.by_id[tid]
        self.snv(t.chrom, position, self.genomic_alt(t, transcript_alt) if transcript_alt else
                 self.other_base(t.chrom, position), name)

    def other_base(self, chrom, pos):
        ref = self.base(chrom, pos)
        return {"A": "G", "G": "A", "C": "T", "T": "C"}[ref]

    def any_snv(self, chrom, pos, name):
        self.snv(chrom, pos, self.other_base(chrom, pos), name)

    def deletion(self, chrom, first, count, name):
        """Deletes `count` bases from `first` on (VCF padding before them)."""
        ref = self.genome[chrom][first - 2:first - 1 + count]
        self.add(chrom, first - 1, ref, [ref[0]], name)

    def insertion(self, chrom, after, genomic_bases, name):
        ref = self.base(chrom, after)
        self.add(chrom, after, ref, [ref + genomic_bases], name)

    def shifts(self, chrom, first, last, bases=None):
        """Whether an indel could be written further 5' or 3' on the sequence:
        a deletion of first..last (bases None), or an insertion of `bases`
        between first and last = first + 1."""
        seq = self.genome[chrom]
        if bases is None:
            return seq[first - 1] == seq[last] or seq[last - 1] == seq[first - 2]
        return bases[0] == seq[last - 1] or bases[-1] == seq[first - 1]

    def fixed_insertion(self, t, after, transcript_codons, name):
        """An insertion after `after` of the first of `transcript_codons`
        that has one place only."""
        for codon in transcript_codons:
            bases = codon if t.strand == "+" else revcomp(codon)
            if not self.shifts(t.chrom, after, after + 1, bases):
                self.insertion(t.chrom, after, bases, name)
                return
        raise SystemExit("no fixed insertion for " + name)

    def fixed_deletion(self, t, index, offset, name):
        """Three bases deleted from base `offset` of codon `index` on, or of
        the next codon where that has one place only."""
        for i in range(index, index + 20):
            positions, _ = self.codon(t, i)
            if offset:
                positions = self.codon(t, i)[0][offset:] + self.codon(t, i + 1)[0][:offset]
            first, last = min(positions), max(positions)
            if last - first == 2 and not self.shifts(t.chrom, first, last):
                self.deletion(t.chrom, first, 3, name)
                return
        raise SystemExit("no fixed deletion for " + name)


def plan_variants(genome, all_transcripts):
    by_id = {t.tid: t for t in all_transcripts}
    p = Planner(genome, by_id)
    a1, b1, g1, d1, m1, m2 = (by_id[i] for i in ("ENST0101", "ENST0201", "ENST0301", "ENST0501", "ENSTM01", "ENSTM02"))

    # Outside genes, and around them by strand.
    p.any_snv("chr1", 1200, "upstream_gene_variant:ALPHA")
    p.any_snv("chr1", 8800, "intergenic_region")
    p.any_snv("chr1", 12000, "downstream_gene_variant:BETA")
    p.any_snv("chr1", 16400, "upstream_gene_variant:BETA")
    p.any_snv("chr2", 8000, "downstream_gene_variant:DELTA")
    # UTRs.
    p.any_snv("chr1", 2030, "5_prime_UTR_variant:ALPHA")
    p.any_snv("chr1", 3400, "3_prime_UTR_variant:ALPHA")
    p.any_snv("chr1", 15350, "5_prime_UTR_variant:BETA")
    p.any_snv("chr1", 14100, "3_prime_UTR_variant:BETA")
    # Introns and splice sites, both strands: donor +1 +2, acceptor -1 -2,
    # splice region intron +3..+8 and exon 1..3 bases in.
    p.any_snv("chr1", 2101, "splice_donor_variant:ALPHA")
    p.any_snv("chr1", 2300, "splice_acceptor_variant:ALPHA")
    p.any_snv("chr1", 2352, "splice_donor_variant:ALPHA+2")
    p.any_snv("chr1", 2105, "splice_region_variant&intron_variant:ALPHA+5")
    p.any_snv("chr1", 2296, "splice_region_variant&intron_variant:ALPHA-5")
    p.any_snv("chr1", 2450, "intron_variant:ALPHA")
    p.any_snv("chr1", 2349, "splice_region_variant:ALPHA exon side")
    p.any_snv("chr1", 15200, "splice_donor_variant:BETA")
    p.any_snv("chr1", 14938, "splice_acceptor_variant:BETA")
    p.any_snv("chr1", 14599, "splice_donor_variant:BETA+2")
    p.any_snv("chr1", 15196, "splice_region_variant&intron_variant:BETA+5")
    p.any_snv("chr1", 14602, "splice_region_variant:BETA exon side")
    p.any_snv("chr1", 14800, "intron_variant:BETA")
    # Non-coding transcripts.
    p.any_snv("chr2", 5050, "non_coding_transcript_exon_variant:EPSILON")
    p.any_snv("chr2", 5300, "intron_variant:EPSILON")
    p.any_snv("chr1", 2500, "non_coding_transcript_exon_variant:ALPHA retained intron")

    # Coding SNVs on the plus strand.
    p.codon_snv("ENST0101", 8, 2, "same", "synonymous_variant:ALPHA")
    p.codon_snv("ENST0101", 5, 0, "other", "missense_variant:ALPHA")
    p.codon_snv("ENST0101", 3, 2, "stop", "stop_gained:ALPHA W>*")
    p.codon_snv("ENST0101", 12, 0, "stop", "stop_gained:ALPHA Q>*")
    p.codon_snv("ENST0101", 0, 1, "other", "start_lost:ALPHA")
    p.codon_snv("ENST0101", 0, 0, "CTG", "start_retained:ALPHA ATG>CTG")
    stop_index = (len(a1.cds_positions()) - a1.start_phase) // 3 - 1
    p.codon_snv("ENST0101", stop_index, 0, "nonstop", "stop_lost:ALPHA")
    p.codon_snv("ENST0101", stop_index, 2, "stop", "stop_retained_variant:ALPHA")
    # A codon split by the intron after exon 2 (phase 1 or 2 segments).
    split = split_codon_index(a1)
    p.codon_snv("ENST0101", split, 1, "other", "missense_variant:ALPHA split codon")
    # Coding SNVs on the minus strand.
    p.codon_snv("ENST0201", 6, 2, "same", "synonymous_variant:BETA")
    p.codon_snv("ENST0201", 6, 1, "other", "missense_variant:BETA")
    p.codon_snv("ENST0201", 4, 1, "stop", "stop_gained:BETA")
    p.codon_snv("ENST0201", 0, 2, "other", "start_lost:BETA")
    stop_b = (len(b1.cds_positions()) - b1.start_phase) // 3 - 1
    p.codon_snv("ENST0201", stop_b, 1, "nonstop", "stop_lost:BETA")
    p.codon_snv("ENST0201", split_codon_index(b1), 0, "other", "missense_variant:BETA split codon")
    p.codon_snv("ENST0501", 7, 2, "same", "synonymous_variant:DELTA")
    p.codon_snv("ENST0501", 2, 1, "stop", "stop_gained:DELTA")
    # The incomplete CDS: its leading base and a codon.
    p.at_transcript("ENST0301", g1.cds_positions()[0], None, "coding_sequence_variant:GAMMA leading base")
    p.codon_snv("ENST0301", 4, 2, "stop", "stop_gained:GAMMA incomplete")
    p.codon_snv("ENST0301", 10, 1, "other", "missense_variant:GAMMA incomplete")
    # chrM in the mitochondrial code.
    p.codon_snv("ENSTM01", 2, 2, "TGG", "synonymous_variant:MT-ONE TGA>TGG (Trp)")
    p.codon_snv("ENSTM01", 4, 2, "ATG", "synonymous_variant:MT-ONE ATA>ATG (Met)")
    p.codon_snv("ENSTM01", 6, 2, "AGA", "stop_gained:MT-ONE AGC>AGA")
    p.codon_snv("ENSTM01", 8, 2, "TGA", "synonymous_variant:MT-ONE TGG>TGA")
    stop_m = (len(m1.cds_positions())) // 3 - 1
    p.codon_snv("ENSTM01", stop_m, 2, "AGG", "stop_retained_variant:MT-ONE AGA>AGG")
    p.codon_snv("ENSTM02", 3, 2, "TGG", "synonymous_variant:MT-TWO TGA>TGG")
    p.codon_snv("ENSTM02", 5, 2, "AGA", "stop_gained:MT-TWO AGT>AGA")
    # MNVs: two bases of one codon, and across a codon boundary.
    positions, bases = p.codon(a1, 20)
    p.add("chr1", positions[0], genome["chr1"][positions[0] - 1:positions[0] + 1],
          [mnv(genome["chr1"][positions[0] - 1:positions[0] + 1])], "missense_variant:ALPHA MNV")
    positions, bases = p.codon(a1, 24)
    p.add("chr1", positions[2], genome["chr1"][positions[2] - 1:positions[2] + 1],
          [mnv(genome["chr1"][positions[2] - 1:positions[2] + 1])], "missense_variant:ALPHA MNV across codons")

    # Coding indels, plus strand: at a codon boundary (after base 3 of a
    # codon) and inside a codon.
    c16, _ = p.codon(a1, 16)
    c18, _ = p.codon(a1, 18)
    c33, _ = p.codon(a1, 33)
    c38, _ = p.codon(a1, 38)
    p.deletion("chr1", c16[1], 1, "frameshift_variant:ALPHA del 1")
    p.insertion("chr1", c18[1], "AC", "frameshift_variant:ALPHA ins 2")
    inserted = ["GCA", "CTG", "AAC", "GAT", "TCC", "CAG"]
    p.fixed_insertion(a1, c33[2], inserted, "conservative_inframe_insertion:ALPHA")
    p.fixed_insertion(a1, c38[0], inserted, "disruptive_inframe_insertion:ALPHA")
    p.fixed_deletion(a1, 47, 0, "conservative_inframe_deletion:ALPHA")
    p.fixed_deletion(a1, 50, 1, "disruptive_inframe_deletion:ALPHA")
    p.insertion("chr1", c33[2] + 6, "TAA", "stop_gained:ALPHA ins TAA")
    start = a1.cds_positions()[:3]
    p.deletion("chr1", start[1], 3, "start_lost:ALPHA del")
    # Across splice sites and exons.
    p.deletion("chr1", 2348, 6, "splice_donor_variant:ALPHA del across exon 2 end")
    p.deletion("chr1", 2598, 6, "splice_acceptor_variant:ALPHA del across exon 3 start")
    p.deletion("chr1", 2590, 60, "exon_loss_variant:ALPHA exon 3")
    p.deletion("chr1", 2455, 4, "intron_variant:ALPHA del")
    p.insertion("chr1", 2030, "T", "5_prime_UTR_variant:ALPHA ins")
    # Minus strand.
    d10, _ = p.codon(b1, 10)
    d14, _ = p.codon(b1, 14)
    # On the minus strand codon[2] is the lowest position.
    p.deletion("chr1", d10[2], 1, "frameshift_variant:BETA del 1")
    p.fixed_insertion(b1, d14[2] - 1, inserted, "conservative_inframe_insertion:BETA")
    p.fixed_deletion(b1, 18, 0, "conservative_inframe_deletion:BETA")
    p.fixed_deletion(b1, 8, 1, "disruptive_inframe_deletion:BETA")
    p.deletion("chr1", 15198, 5, "splice_donor_variant:BETA del")
    # A homopolymer: the deletion's HGVS name shifts to its 3' end.
    homopolymer_deletion(p, a1)

    # Several alternative alleles: two SNVs, and an SNV with a deletion.
    positions, bases = p.codon(a1, 60)
    ref = p.base("chr1", positions[2])
    alts = [b for b in "ACGT" if b != ref][:2]
    p.add("chr1", positions[2], ref, alts, "multiallelic:ALPHA two SNVs")
    positions, bases = p.codon(b1, 30)
    low = min(positions)
    ref2 = genome["chr1"][low - 1:low + 2]
    p.add("chr1", low, ref2, [ref2[0], p.other_base("chr1", low) + ref2[1:]], "multiallelic:BETA del and SNV")
    # Insertions that repeat the bases before them (HGVS dup), in frame and
    # in a homopolymer; the stop codon deleted; an insertion between an
    # exon's last base and its intron; indels in a UTR and a splice region.
    c52, bases52 = p.codon(a1, 52)
    p.insertion("chr1", c52[2], bases52, "conservative_inframe_insertion:ALPHA dup")
    homopolymer_insertion(p, b1)
    stop_positions = a1.cds_positions()[-3:]
    p.deletion("chr1", stop_positions[0], 3, "stop_lost:ALPHA stop codon deleted")
    p.insertion("chr1", 2350, "C", "splice_donor_variant:ALPHA ins at exon 2 end")
    p.insertion("chr1", 14050, "GA", "3_prime_UTR_variant:BETA ins")
    p.deletion("chr1", 2104, 3, "splice_region_variant&intron_variant:ALPHA del +4")
    # Over the stop codon's end and the 3' UTR: an MNV, and a deletion.
    last = a1.cds_positions()[-1]
    ref = genome["chr1"][last - 1:last + 1]
    p.add("chr1", last, ref, [mnv(ref)], "stop_lost:ALPHA MNV into the 3' UTR")
    p.deletion("chr1", last - 1, 4, "stop_lost:ALPHA del into the 3' UTR")
    # In frame inside a codon of the minus strand, repeating bases of it.
    c24, bases24 = p.codon(b1, 24)
    p.insertion("chr1", c24[1] - 1, revcomp(bases24[1:] + bases24[1]), "disruptive_inframe_insertion:BETA repeat")
    # The 3' incomplete CDS.
    d2 = by_id["ENST0502"]
    p.codon_snv("ENST0502", 20, 0, "other", "missense_variant:DELTA 3' incomplete")
    p.at_transcript("ENST0502", d2.cds_positions()[-1], None, "coding_sequence_variant:DELTA last partial codon")
    # An insertion and a deletion at one place.
    c62, _ = p.codon(a1, 62)
    ref = genome["chr1"][c62[0] - 1:c62[0] + 1]
    p.add("chr1", c62[0], ref, [ref[0], ref + "T"], "multiallelic:ALPHA del and ins")
    # Alleles that are no sequence: a symbolic deletion, and the '*' of a
    # deletion that another record holds.
    positions, bases = p.codon(a1, 65)
    p.add("chr1", positions[0], p.base("chr1", positions[0]), ["<DEL>"], "symbolic:ALPHA <DEL>",
          "SVTYPE=DEL;END=%d;SVLEN=-10" % (positions[0] + 10))
    ref = p.base("chr1", positions[2])
    p.add("chr1", positions[2], ref, [p.other_base("chr1", positions[2]), "*"], "multiallelic:ALPHA SNV and *")
    p.records.sort(key=lambda r: ([c for c, _ in CHROMOSOMES].index(r[0]), r[1]))
    return p.records


def mnv(ref):
    return "".join({"A": "C", "C": "G", "G": "T", "T": "A"}[b] for b in ref)


def split_codon_index(t):
    positions = t.cds_positions()
    first_exon = t.cds_segments()[0]
    length = first_exon[1] - first_exon[0] + 1
    for seg in t.cds_segments()[1:]:
        if (length - t.start_phase) % 3 != 0:
            return (length - t.start_phase) // 3
        length += seg[1] - seg[0] + 1
    raise SystemExit("no split codon in " + t.tid + str(len(positions)))


def homopolymer_deletion(p, t):
    positions = t.cds_positions()
    seq = p.genome[t.chrom]
    for i in range(30, len(positions) - 30):
        pos = positions[i]
        if seq[pos - 1] == seq[pos] == seq[pos + 1] and seq[pos - 2] != seq[pos - 1] and \
                all(positions[i + k] == pos + k for k in range(3)):
            p.deletion(t.chrom, pos, 1, "frameshift_variant:ALPHA del in homopolymer")
            return
    raise SystemExit("no homopolymer in " + t.tid)


def homopolymer_insertion(p, t):
    """One more base of a run of three in `t`'s coding sequence."""
    positions = t.cds_positions()
    seq = p.genome[t.chrom]
    for i in range(30, len(positions) - 30):
        pos = positions[i]
        if seq[pos - 1] == seq[pos] == seq[pos + 1] and seq[pos - 2] != seq[pos - 1] and \
                all(abs(positions[i + k] - pos) == k for k in range(3)):
            p.insertion(t.chrom, pos + 2, seq[pos - 1], "frameshift_variant:%s dup in homopolymer" % t.name)
            return
    raise SystemExit("no homopolymer in " + t.tid)


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    rng = random.Random(29)
    all_transcripts = transcripts()
    genome = build_genome(rng, all_transcripts)

    def write(name, lines):
        with open(os.path.join(out, name), "w") as f:
            f.write("\n".join(lines) + "\n")

    fasta = []
    for chrom, length in CHROMOSOMES:
        fasta.append(">%s" % chrom)
        fasta += [genome[chrom][i:i + 60] for i in range(0, length, 60)]
    write("genome.fa", fasta)
    write("genes.gtf", ["#!genome-build fixture"] + gtf_lines(all_transcripts))
    write("genes.gff3", gff3_lines(all_transcripts))
    vcf = ["##fileformat=VCFv4.2",
           '##INFO=<ID=SVTYPE,Number=1,Type=String,Description="Type of structural variant">',
           '##INFO=<ID=END,Number=1,Type=Integer,Description="End position of the variant">',
           '##INFO=<ID=SVLEN,Number=.,Type=Integer,Description="Length of the variant">',
           '##ALT=<ID=DEL,Description="Deletion">']
    vcf += ["##contig=<ID=%s,length=%d>" % (c, n) for c, n in CHROMOSOMES]
    vcf.append("#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO")
    for chrom, pos, name, ref, alt, info in plan_variants(genome, all_transcripts):
        vcf.append("\t".join([chrom, str(pos), name.replace(" ", "_").replace(";", ","), ref, alt, ".", "PASS", info]))
    write("variants.vcf", vcf)
    # SnpEff reads its codon tables from its config; the test's config
    # takes these two.
    tables = []
    for name, amino in (("Standard", STANDARD), ("Vertebrate_Mitochondrial", MITOCHONDRIAL)):
        codons = [a + b + c for a in TCAG for b in TCAG for c in TCAG]
        tables.append("codon.%s : %s" % (name, ", ".join(
            "%s/%s%s" % (codon, aa, "+" if codon in STARTS[name] else "") for codon, aa in zip(codons, amino))))
    write("snpeff-codons.config", tables)


if __name__ == "__main__":
    main(sys.argv)
