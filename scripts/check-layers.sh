#!/usr/bin/env bash
# Fails when a folder of src/core includes a folder above it in the layer
# order: dependencies point down only.
set -euo pipefail
cd "$(dirname "$0")/.."
order="support text design platform domain store settings sensors analysis pipeline analytics alerts viewmodel"
grep -rnE '#include "core/[a-z]+/' src/core --include='*.h' --include='*.cpp' | grep -v '/text/generator/' |
  awk -v order="$order" '
    BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i }
    {
      split($0, parts, ":"); file = parts[1]; line = parts[2]
      split(file, dirs, "/"); from = dirs[3]
      match($0, /"core\/[a-z]+\//); to = substr($0, RSTART + 6, RLENGTH - 7)
      if (!(from in rank) || !(to in rank)) { print file ":" line ": folder not in the layer order (" from " -> " to ")"; bad = 1 }
      else if (rank[to] > rank[from]) { print file ":" line ": " from " includes " to ", which sits above it"; bad = 1 }
    }
    END { if (!bad) print "layers: every include of src/core points down"; exit bad }'
