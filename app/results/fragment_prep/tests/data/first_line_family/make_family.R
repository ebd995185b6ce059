# R's writings of the first-line family: each frame (WORK/frames/NAME.rows, written by
# make_family.py) by write.table with no cell over the labels (its defaults), an empty one
# (col.names = NA), the index's name (the labels a column of the frame, row.names = FALSE) and no
# names row (col.names = FALSE), every frame so too; each read back by read.table or read.delim, whose reading is kept
# beside it (names row or not, rows, values, the first line holding a cell that is no number, the
# first label).
work <- commandArgs(trailingOnly = TRUE)[1]
dir.create(file.path(work, "tables"), showWarnings = FALSE)
for (f in list.files(file.path(work, "frames"), pattern = "\\.rows$")) {
  name <- sub("\\.rows$", "", f)
  lines <- readLines(file.path(work, "frames", f))
  names <- if (nzchar(lines[1])) strsplit(lines[1], "\t")[[1]] else NULL
  index <- lines[2]
  whole <- lines[3] == "1"
  cells <- do.call(rbind, strsplit(lines[-(1:3)], "\t"))
  labels <- cells[, 1]
  x <- data.frame(row.names = labels, check.names = FALSE, lapply(seq_len(ncol(cells) - 1), function(j) {
    v <- cells[, j + 1]
    n <- suppressWarnings(as.numeric(v))
    if (anyNA(n)) v else if (whole) as.integer(n) else n
  }))
  colnames(x) <- if (is.null(names)) paste0("V", seq_len(ncol(x))) else names
  corners <- if (is.null(names)) "headerless" else c("none", "empty", "index", "headerless")
  for (corner in corners) {
    out <- file.path(work, "tables", paste0("R.", corner, ".", name, ".txt"))
    if (corner == "none") {
      write.table(x, out)
      back <- read.table(out, header = TRUE, check.names = FALSE)
    } else if (corner == "empty") {
      write.table(x, out, sep = "\t", quote = FALSE, col.names = NA)
      back <- read.delim(out, row.names = 1, check.names = FALSE)
    } else if (corner == "index") {
      y <- cbind(setNames(data.frame(labels), index), x)
      write.table(y, out, sep = "\t", quote = FALSE, row.names = FALSE)
      back <- read.delim(out, row.names = 1, check.names = FALSE)
    } else {
      write.table(x, out, col.names = FALSE)
      back <- read.table(out, header = FALSE, row.names = 1)
    }
    header <- corner != "headerless"
    bad <- 0
    for (k in seq_len(nrow(back)))
      if (anyNA(suppressWarnings(as.numeric(unlist(back[k, ]))))) { bad <- k + header; break }
    writeLines(paste(header, nrow(back), ncol(back), bad, rownames(back)[1], sep = "\t"),
               sub("\\.txt$", ".reading", out))
  }
}
