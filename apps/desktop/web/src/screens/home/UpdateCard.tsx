import type { UpdateStatus } from '../../bridge/types';
import { formatSizeProgress } from '../../format';
import { updateBarPercent } from './homeLines';

/** The pending update: its version, the download's progress, installing or the failure. */
export function UpdateCard({ status, install }: { status: UpdateStatus; install: () => void }) {
  if (status.kind === 'upToDate') return null;
  return (
    <section className="card" role="status">
      <h2>Actualización</h2>
      <UpdateContent status={status} install={install} />
    </section>
  );
}

function UpdateContent({ status, install }: { status: UpdateStatus; install: () => void }) {
  switch (status.kind) {
    case 'available':
      return (
        <div className="row spread">
          <p className="lead">{`Hay una versión nueva de Norquill: ${status.version}.`}</p>
          <button type="button" className="btn btn-primary" onClick={install}>
            Actualizar ahora
          </button>
        </div>
      );
    case 'downloading':
      return (
        <>
          <p className="lead">
            {`Descargando la actualización: ${formatSizeProgress(status.done, status.total)}`}
          </p>
          <div className="level" aria-hidden="true">
            <span style={{ width: `${updateBarPercent(status.done, status.total)}%` }} />
          </div>
        </>
      );
    case 'installing':
      return <p className="lead">Instalando: Norquill se cerrará y se abrirá solo.</p>;
    case 'failed':
      return (
        <div className="row spread">
          <p className="message" data-tone="error" role="alert">
            {status.reason}
          </p>
          <button type="button" className="btn" onClick={install}>
            Intentar de nuevo
          </button>
        </div>
      );
    default:
      return null;
  }
}
