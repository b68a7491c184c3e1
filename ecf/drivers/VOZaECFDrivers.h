#pragma once
// Puts every driver into the component's table of models. The program and the tests call
// RegistrarDriversECF once before they choose a model; each family library registers its own, so
// whoever calls it links both and neither library needs the other.
void RegistrarDriversECFFamilia1();
void RegistrarDriversECFFamilia2();

inline void RegistrarDriversECF()
{
    RegistrarDriversECFFamilia1();
    RegistrarDriversECFFamilia2();
}
