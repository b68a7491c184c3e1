#pragma once
// The item files of the shop's label scales (Toledo MGV6 ITENSMGV.txt, Filizola Smart CADTXT.txt)
// and the import of the IBPT tax-estimate table into `ibpt`.
#include <Sql.h>

#include <QString>
#include <functional>

class TVOZaIBPTax;

// The products the scales get: active, marked for the scales, of the company; columns codigo,
// descricao, valor_unitario, departamento, dias_validade, unidade (upper-cased).
QString SQLProdutosBalanca();

// The lines of each maker's layout, from the query's first row; empty for an empty query. Every
// line is one record of the layout's width: a control character of a text is a blank in its field.
QString GerarItensToledoMGV6(plat::Consulta& q);
QString GerarItensFilizola(plat::Consulta& q);

// The text in Windows-1252 (a character the page lacks becomes "?"), written beside the file and
// renamed over it, so the scale software never finds a cut file. Throws plat::Erro on failure,
// leaving the old file as it was.
void GravarArquivoBalanca(const QString& caminho, const QString& texto);

struct ResultadoImportacaoIBPT {
    int inseridos = 0;
    int atualizados = 0;
};

// Every row of the loaded table into `ibpt`, in the file's order, as one transaction of
// insert-or-update on `ncm`: any error leaves the table as it was and propagates. `aoAvancar` is
// called after each row.
ResultadoImportacaoIBPT ImportarTabelaIBPT(plat::Conexao& conexao, const TVOZaIBPTax& tabela,
                                           const std::function<void()>& aoAvancar = {});
