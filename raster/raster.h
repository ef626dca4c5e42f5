// The raster engine, whole: points and rounding (ponto), planes of values (plano), paving and
// the gather through a map (pavimenta), bands of rows on every core (faixas), closing the seams
// of a map (costuras), the triangle copy and its motions (triangulo) and what makes the copy
// exact (afim). Nothing here knows of widgets. A file that needs one part includes that part.
#pragma once

#include "afim.h"
#include "costuras.h"
#include "faixas.h"
#include "pavimenta.h"
#include "plano.h"
#include "ponto.h"
#include "triangulo.h"
