#!/usr/bin/python3
"""Writes the element table that the absorption-coefficient calculation reads (trovdb.dat).

Source: Debian's python3-xraylib (atomic weights, element densities, X-ray cross-sections).
Run with Debian's interpreter:  /usr/bin/python3 pattern/data/make_element_table.py resources/trovdb.dat

One block of 11 lines per element, elements in order of atomic number (H .. Cf):

  1  symbol  density(g/cm3)  name  Z  atomic-mass(g/mol)
  2  comment naming the eight radiations
  3  mass attenuation coefficient mu/rho (cm2/g) for each radiation
  4  comment
  5  photoelectric part of mu/rho (cm2/g)
  6  comment
  7  scattering part (coherent + incoherent) of mu/rho (cm2/g)
  8  total attenuation cross-section per atom (barn/atom) for each radiation
  9  comment on line 8
 10  K-shell absorption edge (keV)
 11  end-of-block marker

The library reads only lines 1 and 8. Line 8 in barn/atom makes Z * sum(count * value) / V,
with the cell volume V in cubic angstrom, the linear absorption coefficient in 1/cm.
Columns (radiation code of the calculation -> column): 1 Ti, 2 Cr, 3 Fe, 4 Co, 5 Cu, 6 Mo,
7 Ag, 8 In; each the intensity-weighted K-alpha line energy of xraylib.
Every line stays well below 149 characters, the line buffer of the reader.
"""

import sys

import xraylib

AVOGADRO_PER_BARN = 0.602214076  # N_A * 1e-24: (cm2/g) * (g/mol) -> barn/atom
ANODES = ("Ti", "Cr", "Fe", "Co", "Cu", "Mo", "Ag", "In")
LAST_Z = 98  # xraylib's cross-sections end at californium

NAMES = """Hydrogen Helium Lithium Beryllium Boron Carbon Nitrogen Oxygen Fluorine Neon Sodium
Magnesium Aluminium Silicon Phosphorus Sulfur Chlorine Argon Potassium Calcium Scandium Titanium
Vanadium Chromium Manganese Iron Cobalt Nickel Copper Zinc Gallium Germanium Arsenic Selenium
Bromine Krypton Rubidium Strontium Yttrium Zirconium Niobium Molybdenum Technetium Ruthenium
Rhodium Palladium Silver Cadmium Indium Tin Antimony Tellurium Iodine Xenon Caesium Barium
Lanthanum Cerium Praseodymium Neodymium Promethium Samarium Europium Gadolinium Terbium
Dysprosium Holmium Erbium Thulium Ytterbium Lutetium Hafnium Tantalum Tungsten Rhenium Osmium
Iridium Platinum Gold Mercury Thallium Lead Bismuth Polonium Astatine Radon Francium Radium
Actinium Thorium Protactinium Uranium Neptunium Plutonium Americium Curium Berkelium
Californium""".split()


def values(numbers, fmt="{:.6g}"):
    return " ".join(fmt.format(v) for v in numbers)


def block(z, energies):
    symbol = xraylib.AtomicNumberToSymbol(z)
    mass = xraylib.AtomicWeight(z)
    try:
        density = xraylib.ElementDensity(z)
    except ValueError:
        density = 0.0
    total = [xraylib.CS_Total(z, e) for e in energies]
    photo = [xraylib.CS_Photo(z, e) for e in energies]
    scatter = [xraylib.CS_Rayl(z, e) + xraylib.CS_Compt(z, e) for e in energies]
    barn = [t * mass / AVOGADRO_PER_BARN for t in total]
    try:
        k_edge = xraylib.EdgeEnergy(z, xraylib.K_SHELL)
    except ValueError:
        k_edge = 0.0
    lines = [
        f"{symbol} {density:g} {NAMES[z - 1]} {z} {mass:g}",
        "# mu/rho cm2/g at K-alpha of " + " ".join(ANODES),
        values(total),
        "# photoelectric mu/rho cm2/g",
        values(photo),
        "# coherent + incoherent scattering mu/rho cm2/g",
        values(scatter),
        values(barn),
        "# line 8: total cross-section barn/atom = mu/rho * atomic mass / 0.602214076",
        f"# K edge keV {k_edge:g}",
        "# end of " + symbol,
    ]
    assert len(lines) == 11 and all(len(line) < 149 for line in lines)
    return lines


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_element_table.py OUTPUT")
    assert len(NAMES) == LAST_Z
    energies = [xraylib.LineEnergy(xraylib.SymbolToAtomicNumber(s), xraylib.KA_LINE) for s in ANODES]
    with open(sys.argv[1], "w", encoding="ascii", newline="\n") as out:
        for z in range(1, LAST_Z + 1):
            out.write("\n".join(block(z, energies)) + "\n")


if __name__ == "__main__":
    main()
