// The three dialects, each defined beside its protocol's packets.
#pragma once

#include "controller/bus_dialect.h"

const BusDialect& Lx16aDialect();
const BusDialect& Dynamixel2Dialect();
const BusDialect& StsDialect();
