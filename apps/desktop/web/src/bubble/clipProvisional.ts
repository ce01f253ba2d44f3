/**
 * The provisional text as the bubble shows it: a text longer than `limit` UTF-16 units
 * keeps its last `limit` units behind "…", so that the newest words stay in view. A cut
 * that would split a surrogate pair drops the orphaned half instead of showing it.
 */
export function clipProvisional(text: string, limit: number): string {
  if (text.length <= limit) return text;
  let tail = text.slice(text.length - limit);
  const first = tail.charCodeAt(0);
  if (first >= 0xdc00 && first <= 0xdfff) tail = tail.slice(1);
  return `…${tail}`;
}
