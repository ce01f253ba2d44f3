// The product's logo: a speech bubble with five bars like a sound level.

const svg =
  '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 64 64" role="img" aria-label="Norquill">' +
  '<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="1">' +
  '<stop offset="0" stop-color="#19b3a2"/><stop offset="0.55" stop-color="#1b6fc4"/>' +
  '<stop offset="1" stop-color="#1b3f8f"/></linearGradient></defs>' +
  '<path fill="url(#g)" d="M14 6H50A10 10 0 0 1 60 16V40A10 10 0 0 1 50 50H26L15 59V50H14A10 10 0 0 1 4 40V16A10 10 0 0 1 14 6Z"/>' +
  '<g stroke="#fff" stroke-width="4.2" stroke-linecap="round">' +
  '<path d="M15 25V31"/><path d="M22.5 19V37"/><path d="M30 22.5V33.5"/>' +
  '<path d="M37.5 26V30"/><path d="M47 15.5V40.5"/></g></svg>';

export const brandMarkSource = `data:image/svg+xml,${encodeURIComponent(svg)}`;

export function BrandMark({ className }: { className: 'brand-mark' | 'brand-mark-dark' }) {
  return <img className={className} src={brandMarkSource} alt="" width={26} height={26} />;
}
