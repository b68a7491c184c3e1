#include "ControleDelivery.h"

namespace {
IControleDelivery* g_desk = nullptr;
}

IControleDelivery* ControleDelivery()
{
    return g_desk;
}

IControleDelivery* DefinirControleDelivery(IControleDelivery* desk)
{
    IControleDelivery* anterior = g_desk;
    g_desk = desk;
    return anterior;
}
