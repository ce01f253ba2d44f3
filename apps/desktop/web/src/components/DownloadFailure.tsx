import { invoke } from '../bridge/native';

/** A failed download's text with "Reintentar", which has the installer try again now. */
export function DownloadFailure({ text }: { text: string }) {
  return (
    <div className="row">
      <p className="message" data-tone="error" role="alert">
        {text}
      </p>
      <button
        type="button"
        className="btn btn-quiet"
        onClick={() => {
          invoke('retry_components').catch(() => {});
        }}
      >
        Reintentar
      </button>
    </div>
  );
}
