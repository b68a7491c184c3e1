-- A closing whose fiscal document fails is undone, and so is the interrupted closing the next
-- "Confirma" finds: both take back the cash items of the closing by its key (id_encerravenda), with
-- the sale's row held. Without this index each undo reads every cash item the company ever wrote
-- (0.44 s on 1.4 million items against 9 ms on a thousand). Only the items of a closing are in it.
create index ix_caixaitem_encerravenda on caixaitem (id_empresa, id_encerravenda) where id_encerravenda is not null;
