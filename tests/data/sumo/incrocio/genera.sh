#!/bin/sh
# Makes the SUMO scenario of the tests: a four-arm intersection (incrocio.net.xml) and its
# floating-car data (fcd.xml.gz) from the plain nodes, edges and routes beside this script.
# Needs the simulator (Debian packages sumo and sumo-tools) only to make them again; the build and
# the tests read the files kept here.
set -eu
cd "$(dirname "$0")"
netconvert --node-files incrocio.nod.xml --edge-files incrocio.edg.xml --no-turnarounds true \
    --output-file incrocio.net.xml --no-warnings
sumo --net-file incrocio.net.xml --route-files incrocio.rou.xml --step-length 0.5 --end 75 \
    --seed 1 --no-step-log --no-warnings --fcd-output fcd.xml.gz
