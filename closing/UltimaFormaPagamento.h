#pragma once
// The payment form of the last line added on any closing screen of this process; the NFC-e reads it to
// name the card brand of the document. 0 until a line is added.
namespace fechamento {

int UltimaFormaPagamento();
void DefinirUltimaFormaPagamento(int id_formapgto);

}  // namespace fechamento
