#pragma once
// The record pickers of the outgoing note's editors: customers, carriers, CFOPs, products and the
// tax codes. Each shows the picker modally and gives the chosen key, or an invalid value.
#include <QString>
#include <QVariant>

class QWidget;

namespace notasaida {

// A note is typed for an active customer; the list's filter finds the notes of any customer,
// one deactivated since included.
QVariant BuscarCliente(QWidget* sender, bool somente_ativos = true);
QVariant BuscarTransportador(QWidget* sender);
QVariant BuscarCfop(QWidget* sender);
QVariant BuscarProduto(QWidget* sender);
// By the line's column: cst, csosn, cfop, cst_pis, cst_cofins, cst_ipi or cest.
QVariant BuscarCodigo(QWidget* sender, const QString& coluna);

}  // namespace notasaida
