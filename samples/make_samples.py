#!/usr/bin/env python3
"""Writes the Morv demo data set: a synthetic genome and SNPs on it.

Everything here is invented: the sequence comes from a fixed-seed
pseudo-random generator and the genes and SNPs are placed by hand in the
tables below. Running the script again reproduces the same files byte for
byte. A file whose content is already right is left untouched; for
chr2.fa.gz the decompressed content is compared, so a different zlib build
never rewrites it needlessly.

Usage: make_samples.py [--summary] [OUTPUT_DIR]
    OUTPUT_DIR defaults to the directory of this script.
    --summary  also prints the gene and SNP tables used in README.md.

Coordinates are 1-based and inclusive everywhere: a gene region "100..200"
covers bases 100 to 200, the first base of a chromosome is 1, and a SNP at
POS p replaces base p. The readers store all positions as written, so gene
and SNP positions are compared directly.

Python 3 standard library only.
"""

import gzip
import os
import sys

SEED = 0x4D4F5256  # "MORV"

# name, file, length, bases per FASTA line, N runs (first, last)
CHROMOSOMES = [
    ("chr1", "chr1.fa", 60437, 60, [(10001, 10300), (53001, 53150)]),
    ("chr2", "chr2.fa.gz", 40118, 70, [(25001, 25400), (38001, 38060)]),
    ("chr3", "chr3.fa", 25003, 60, [(17001, 17200)]),
]

# chromosome, name, strand, CDS (first, last), exons [(first, last), ...],
# description. The gene region runs from the first exon's first base to the
# last exon's last base.
GENES = [
    ("chr1", "MRV1A", "+", (3151, 9550),
     [(2001, 2350), (3101, 3290), (4001, 4180), (5201, 5400), (6301, 6480),
      (7601, 7850), (9401, 9800)],
     "synthetic demo transporter A"),
    ("chr1", "MRV1B", "-", (12201, 15900),
     [(12001, 12400), (13201, 13380), (14501, 14650), (15801, 16000),
      (17001, 17600)],
     "synthetic demo kinase B"),
    ("chr1", "MRV1C", "+", (21201, 26400),
     [(20001, 20300), (21101, 21350), (22501, 22700), (24001, 24200),
      (26201, 26500), (27601, 28000)],
     "synthetic demo receptor C"),
    ("chr1", "MRV1D", "-", (30051, 32900),
     [(26001, 26150), (27501, 27800), (30001, 30250), (32501, 33000)],
     "synthetic demo antisense partner D"),
    ("chr1", "MRV1E", "-", (36101, 37400),
     [(36001, 37500)],
     "synthetic demo single-exon gene E"),
    ("chr1", "MRV1F", "+", (42051, 51800),
     [(41001, 41200), (42001, 42150), (43001, 43120), (44001, 44200),
      (45001, 45180), (46001, 46150), (47001, 47250), (48501, 48700),
      (50001, 50200), (51601, 52000)],
     "synthetic demo ten-exon scaffold F"),
    ("chr1", "MRV1G", "-", (55201, 56650),
     [(55001, 55400), (56501, 56700), (58201, 58800)],
     "synthetic demo binding protein G"),

    ("chr2", "MRV2A", "-", (1601, 6100),
     [(1501, 1700), (2401, 2550), (3101, 3250), (3801, 3950), (4501, 4650),
      (5201, 5400), (6001, 6150), (6801, 7200)],
     "synthetic demo helicase A"),
    ("chr2", "MRV2B", "+", (9101, 9800),
     [(9001, 9900)],
     "synthetic demo single-exon gene B"),
    ("chr2", "MRV2C", "+", (14251, 18700),
     [(13001, 13300), (14201, 14400), (15501, 15700), (17001, 17200),
      (18501, 18800), (20601, 21000)],
     "synthetic demo channel C"),
    ("chr2", "MRV2D", "+", (22051, 23900),
     [(19501, 19800), (22001, 22300), (23701, 24000)],
     "synthetic demo downstream partner D"),
    ("chr2", "MRV2E", "-", (28101, 35300),
     [(28001, 28200), (29001, 29150), (30001, 30120), (31001, 31200),
      (32001, 32150), (33001, 33180), (34001, 34150), (35201, 35400),
      (36101, 36500)],
     "synthetic demo nine-exon repeat protein E"),

    ("chr3", "MRV3A", "+", (2151, 4700),
     [(1201, 1500), (2101, 2300), (3301, 3500), (4401, 4800)],
     "synthetic demo oxidase A"),
    ("chr3", "MRV3B", "-", (6051, 6850),
     [(6001, 6900)],
     "synthetic demo single-exon gene B"),
    ("chr3", "MRV3C", "-", (8601, 14100),
     [(8501, 8800), (9601, 9750), (10501, 10650), (11501, 11700),
      (12801, 12950), (14001, 14200), (15601, 16000)],
     "synthetic demo transferase C"),
    ("chr3", "MRV3D", "+", (19051, 22300),
     [(18001, 18300), (19001, 19150), (20001, 20200), (21201, 21400),
      (22101, 22500)],
     "synthetic demo ligase D"),
    ("chr3", "MRV3E", "+", (24221, 24450),
     [(23201, 23500), (24201, 24500)],
     "synthetic demo two-exon gene E"),
]

# SNP positions with the place the generator asserts for them: "exon",
# "intron", "exon+intron" (in an exon of one gene and an intron of an
# overlapping one) or "intergenic" (outside every gene). No SNP lies in an
# intron spanned by a coding region, so exon and intron are the same whether
# or not a coding region counts as exonic.
VCF_SNPS = [
    ("chr1", 1200, "intergenic"),
    ("chr1", 2001, "exon"),
    ("chr1", 2720, "intron"),
    ("chr1", 5300, "exon"),
    ("chr1", 9801, "intergenic"),
    ("chr1", 13300, "exon"),
    ("chr1", 16500, "intron"),
    ("chr1", 18800, "intergenic"),
    ("chr1", 20500, "intron"),
    ("chr1", 26300, "exon+intron"),
    ("chr1", 27000, "intron"),
    ("chr1", 27700, "exon"),
    ("chr1", 34500, "intergenic"),
    ("chr1", 36800, "exon"),
    ("chr1", 41600, "intron"),
    ("chr1", 46100, "exon"),
    ("chr1", 54000, "intergenic"),
    ("chr1", 57500, "intron"),
    ("chr1", 58800, "exon"),
    ("chr2", 800, "intergenic"),
    ("chr2", 4600, "exon"),
    ("chr2", 6500, "intron"),
    ("chr2", 9450, "exon"),
    ("chr2", 11000, "intergenic"),
    ("chr2", 13700, "intron"),
    ("chr2", 15600, "exon"),
    ("chr2", 19650, "exon+intron"),
    ("chr2", 20300, "intron"),
    ("chr2", 20800, "exon+intron"),
    ("chr2", 26500, "intergenic"),
    ("chr2", 32100, "exon"),
    ("chr2", 35800, "intron"),
    ("chr2", 39000, "intergenic"),
    ("chr3", 500, "intergenic"),
    ("chr3", 1201, "exon"),
    ("chr3", 1800, "intron"),
    ("chr3", 4800, "exon"),
    ("chr3", 4801, "intergenic"),
    ("chr3", 6400, "exon"),
    ("chr3", 15000, "intron"),
    ("chr3", 17500, "intergenic"),
    ("chr3", 18700, "intron"),
    ("chr3", 20100, "exon"),
    ("chr3", 23800, "intron"),
    ("chr3", 24900, "intergenic"),
]

SIMPLE_SNPS = [
    ("chr1", 800, "intergenic"),
    ("chr1", 2500, "intron"),
    ("chr1", 3200, "exon"),
    ("chr1", 7700, "exon"),
    ("chr1", 12100, "exon"),
    ("chr1", 16800, "intron"),
    ("chr1", 19500, "intergenic"),
    ("chr1", 22600, "exon"),
    ("chr1", 36001, "exon"),
    ("chr1", 37501, "intergenic"),
    ("chr1", 41900, "intron"),
    ("chr1", 44100, "exon"),
    ("chr1", 56600, "exon"),
    ("chr3", 300, "intergenic"),
    ("chr3", 1600, "intron"),
    ("chr3", 2200, "exon"),
    ("chr3", 6001, "exon"),
    ("chr3", 6901, "intergenic"),
    ("chr3", 9700, "exon"),
    ("chr3", 14800, "intron"),
    ("chr3", 18500, "intron"),
    ("chr3", 21300, "exon"),
    ("chr3", 24300, "exon"),
]


class SplitMix64:
    """A tiny PRNG of our own, so the output never depends on the Python
    version's random module."""

    MASK = (1 << 64) - 1

    def __init__(self, seed):
        self.state = seed & self.MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & self.MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & self.MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & self.MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n


def make_sequence(index, length, n_runs):
    """Bases 1..length as a string (index 0 is base 1), about 42% GC."""
    rng = SplitMix64(SEED * 31 + index)
    # 100 slots: A 29, C 21, G 21, T 29
    table = "A" * 29 + "C" * 21 + "G" * 21 + "T" * 29
    bases = [table[rng.below(100)] for _ in range(length)]
    for first, last in n_runs:
        for pos in range(first, last + 1):
            bases[pos - 1] = "N"
    return "".join(bases)


def fasta_text(name, index, sequence, width):
    lines = [">%s synthetic demo chromosome %d" % (name, index)]
    for at in range(0, len(sequence), width):
        lines.append(sequence[at:at + width])
    return "\n".join(lines) + "\n"


def gene_text(name, length, genes):
    lines = ["#%s %d bp" % (name, length)]
    for number, (chrom, gene, strand, cds, exons, description) in enumerate(genes, 1):
        first, last = exons[0][0], exons[-1][1]
        accession = accession_of(chrom, number)
        fields = [
            "GN %s" % gene,
            "DE %s" % description,
            "AC %s" % accession,
            "LO %s %s %d..%d %d..%d" % (chrom, strand, cds[0], cds[1], first, last),
            "EB %s" % ",".join(str(e[0]) for e in exons),
            "EE %s" % ",".join(str(e[1]) for e in exons),
        ]
        lines.append(" ~ ".join(fields) + " ~")
        lines.append("> %s, %d exon%s, %s strand, gene %d..%d, coding %d..%d"
                     % (gene, len(exons), "" if len(exons) == 1 else "s",
                        "reverse" if strand == "-" else "forward",
                        first, last, cds[0], cds[1]))
        lines.append("  synthetic record of the Morv demo data set")
    return "\n".join(lines) + "\n"


def accession_of(chrom, number):
    return "MRVG%s%02d" % (chrom[3:], number)


def numbered_genes(genes):
    """(accession, gene) for each gene, numbered per chromosome as in the
    gene files."""
    counts = {}
    for gene in genes:
        counts[gene[0]] = counts.get(gene[0], 0) + 1
        yield accession_of(gene[0], counts[gene[0]]), gene


def coding_parts(cds, exons):
    """The pieces of the exons inside the coding region."""
    return [(max(a, cds[0]), min(b, cds[1])) for a, b in exons if a <= cds[1] and b >= cds[0]]


def gtf_text(genes):
    """The genes as GTF: one transcript each, named <gene>.1."""
    lines = ['#!genome-build Morv synthetic demo']
    for accession, (chrom, gene, strand, cds, exons, _description) in numbered_genes(genes):
        first, last = exons[0][0], exons[-1][1]
        common = 'gene_id "%s"; gene_name "%s"; gene_type "protein_coding";' % (accession, gene)
        transcript = common + ' transcript_id "%s.1"; transcript_type "protein_coding";' % gene
        rows = [("gene", first, last, common), ("transcript", first, last, transcript)]
        for number, (a, b) in enumerate(exons, 1):
            rows.append(("exon", a, b, transcript + " exon_number %d;" % number))
        for a, b in coding_parts(cds, exons):
            rows.append(("CDS", a, b, transcript))
        for feature, a, b, attributes in rows:
            lines.append("\t".join([chrom, "MorvDemo", feature, str(a), str(b), ".", strand,
                                    "0" if feature == "CDS" else ".", attributes]))
    return "\n".join(lines) + "\n"


def gff3_text(genes):
    lines = ["##gff-version 3"]
    for name, _file, length, _w, _n in CHROMOSOMES:
        lines.append("##sequence-region %s 1 %d" % (name, length))
    for accession, (chrom, gene, strand, cds, exons, description) in numbered_genes(genes):
        first, last = exons[0][0], exons[-1][1]
        rows = [("gene", first, last, "ID=gene:%s;Name=%s;gene_id=%s;description=%s" % (
                    accession, gene, accession, description.replace(" ", "%20"))),
                ("mRNA", first, last, "ID=transcript:%s.1;Parent=gene:%s;Name=%s.1;transcript_id=%s.1" % (
                    gene, accession, gene, gene))]
        for a, b in exons:
            rows.append(("exon", a, b, "Parent=transcript:%s.1" % gene))
        for a, b in coding_parts(cds, exons):
            rows.append(("CDS", a, b, "ID=CDS:%s.1;Parent=transcript:%s.1" % (gene, gene)))
        for feature, a, b, attributes in rows:
            lines.append("\t".join([chrom, "MorvDemo", feature, str(a), str(b), ".", strand,
                                    "0" if feature == "CDS" else ".", attributes]))
        lines.append("###")
    return "\n".join(lines) + "\n"


def bed_text(genes):
    """BED12, 0-based half-open: a gene region a..b is the interval [a-1, b)."""
    lines = ['track name="Morv demo genes" description="synthetic demo transcripts"']
    for _accession, (chrom, gene, strand, cds, exons, _description) in numbered_genes(genes):
        start, end = exons[0][0] - 1, exons[-1][1]
        lines.append("\t".join([
            chrom, str(start), str(end), gene + ".1", "0", strand, str(cds[0] - 1), str(cds[1]), "0",
            str(len(exons)), ",".join(str(b - a + 1) for a, b in exons) + ",",
            ",".join(str(a - 1 - start) for a, _b in exons) + ","]))
    return "\n".join(lines) + "\n"


def place(genes, chrom, pos, count_cds):
    """Where a position lies, with the genes it lies in: each as
    (gene name, "exon" or "intron")."""
    hits = []
    for g_chrom, gene, _strand, cds, exons, _d in genes:
        if g_chrom != chrom or not exons[0][0] <= pos <= exons[-1][1]:
            continue
        regions = list(exons) + ([cds] if count_cds else [])
        inside = any(a <= pos <= b for a, b in regions)
        hits.append((gene, "exon" if inside else "intron"))
    kinds = {kind for _g, kind in hits}
    if not hits:
        label = "intergenic"
    elif kinds == {"exon", "intron"}:
        label = "exon+intron"
    else:
        label = kinds.pop()
    return label, hits


def other_base(rng, ref):
    choices = [b for b in "ACGT" if b != ref]
    return choices[rng.below(3)]


def vcf_text(sequences, genes):
    rng = SplitMix64(SEED + 4)
    lines = [
        "##fileformat=VCFv4.0",
        "##fileDate=20240101",
        "##source=make_samples.py (Morv synthetic demo data)",
        "##reference=Morv synthetic demo genome chr1 chr2 chr3",
        '##INFO=<ID=DP,Number=1,Type=Integer,Description="Total depth">',
        '##FILTER=<ID=q10,Description="Quality below 10">',
        '##FORMAT=<ID=GT,Number=1,Type=String,Description="Genotype">',
        "\t".join(["#CHROM", "POS", "ID", "REF", "ALT", "QUAL", "FILTER",
                   "INFO", "FORMAT", "DEMO1", "DEMO2"]),
    ]
    genotypes = ["0/1", "1/1", "0/0", "0/1"]
    for number, (chrom, pos, _where) in enumerate(VCF_SNPS, 1):
        ref = sequences[chrom][pos - 1]
        alt = other_base(rng, ref)
        snp_id = "rsMRV%04d" % number if number % 3 != 0 else "."
        qual = 5 + rng.below(95)
        status = "q10" if qual < 10 else "PASS"
        depth = 8 + rng.below(60)
        lines.append("\t".join([chrom, str(pos), snp_id, ref, alt, str(qual),
                                status, "DP=%d" % depth, "GT",
                                genotypes[rng.below(4)], genotypes[rng.below(4)]]))
    return "\n".join(lines) + "\n"


def simple_text(sequences):
    rng = SplitMix64(SEED + 5)
    lines = ["# Morv synthetic demo SNPs: chromosome start end reference observed"]
    for chrom, pos, _where in SIMPLE_SNPS:
        ref = sequences[chrom][pos - 1]
        lines.append("\t".join([chrom, str(pos), str(pos), ref, other_base(rng, ref)]))
    return "\n".join(lines) + "\n"


def check(sequences):
    """Fails loudly when a table above breaks a rule of the data set."""
    lengths = {name: length for name, _f, length, _w, _n in CHROMOSOMES}
    n_runs = {name: runs for name, _f, _l, _w, runs in CHROMOSOMES}
    names = set()
    for chrom, gene, strand, cds, exons, description in GENES:
        assert gene not in names, gene
        names.add(gene)
        assert strand in "+-", gene
        assert "~" not in description and not description.startswith(">"), gene
        for a, b in exons:
            assert 1 <= a <= b <= lengths[chrom], gene
        for (_a, b), (c, _d) in zip(exons, exons[1:]):
            assert b + 1 < c, "exons of %s overlap or touch" % gene
        first, last = exons[0][0], exons[-1][1]
        assert first <= cds[0] <= cds[1] <= last, gene
        assert any(a <= cds[0] <= b for a, b in exons), "%s CDS start" % gene
        assert any(a <= cds[1] <= b for a, b in exons), "%s CDS end" % gene
        for a, b in n_runs[chrom]:
            assert b < first or a > last, "N run inside %s" % gene
    for table in (VCF_SNPS, SIMPLE_SNPS):
        previous = {}
        for chrom, pos, where in table:
            assert pos > previous.get(chrom, 0), "unsorted at %s:%d" % (chrom, pos)
            previous[chrom] = pos
            assert sequences[chrom][pos - 1] in "ACGT", "%s:%d" % (chrom, pos)
            for count_cds in (False, True):
                label, _hits = place(GENES, chrom, pos, count_cds)
                assert label == where, "%s:%d is %s, not %s" % (chrom, pos, label, where)


def summary(sequences):
    out = ["| Chromosome | File | Length (bp) | N runs |", "|---|---|---|---|"]
    for name, file, length, _w, runs in CHROMOSOMES:
        out.append("| %s | %s | %d | %s |" % (
            name, file, length, ", ".join("%d..%d" % r for r in runs)))
    out += ["", "| Gene | Chromosome | Strand | Gene region | Coding region | Exons |",
            "|---|---|---|---|---|---|"]
    for chrom, gene, strand, cds, exons, _d in GENES:
        out.append("| %s | %s | %s | %d..%d | %d..%d | %d |" % (
            gene, chrom, strand, exons[0][0], exons[-1][1], cds[0], cds[1], len(exons)))
    for title, table in (("demo.vcf", VCF_SNPS), ("demo.snp", SIMPLE_SNPS)):
        out += ["", "%s:" % title, "", "| SNP | Ref | Place | Genes |", "|---|---|---|---|"]
        for chrom, pos, _where in table:
            label, hits = place(GENES, chrom, pos, False)
            out.append("| %s:%d | %s | %s | %s |" % (
                chrom, pos, sequences[chrom][pos - 1], label,
                ", ".join("%s %s" % h for h in hits) or "-"))
    return "\n".join(out) + "\n"


def write_if_changed(path, data, compressed=False):
    if os.path.exists(path):
        with open(path, "rb") as f:
            current = f.read()
        if compressed:
            try:
                current = gzip.decompress(current)
            except (OSError, EOFError):
                current = None
        if current == data:
            return False
    if compressed:
        data = gzip.compress(data, compresslevel=9, mtime=0)
    with open(path, "wb") as f:
        f.write(data)
    return True


def main(argv):
    args = [a for a in argv if a != "--summary"]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        sys.stderr.write("usage: make_samples.py [--summary] [OUTPUT_DIR]\n")
        return 2
    out_dir = args[0] if args else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(out_dir, exist_ok=True)

    sequences = {}
    files = []
    for index, (name, file, length, width, runs) in enumerate(CHROMOSOMES, 1):
        sequences[name] = make_sequence(index, length, runs)
        files.append((file, fasta_text(name, index, sequences[name], width),
                      file.endswith(".gz")))
        genes = [g for g in GENES if g[0] == name]
        files.append((name + ".gene", gene_text(name, length, genes), False))
    check(sequences)
    # Every chromosome in one file, as a genome comes from an assembly.
    files.append(("genome.fa", "".join(
        fasta_text(name, index, sequences[name], 60)
        for index, (name, _f, _l, _w, _r) in enumerate(CHROMOSOMES, 1)), False))
    files.append(("genes.gtf", gtf_text(GENES), False))
    files.append(("genes.gff3", gff3_text(GENES), False))
    files.append(("genes.bed", bed_text(GENES), False))
    files.append(("demo.vcf", vcf_text(sequences, GENES), False))
    files.append(("demo.snp", simple_text(sequences), False))

    for file, text, compressed in files:
        changed = write_if_changed(os.path.join(out_dir, file), text.encode("ascii"), compressed)
        print("%s %s" % ("wrote    " if changed else "unchanged", file))
    if "--summary" in argv:
        sys.stdout.write("\n" + summary(sequences))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
